// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ParameterList.h"

#include <cmath>
#include <string>

#include "display/Board.h"
#include "io/JsonWriter.h"

namespace necksim {

namespace {
std::string_view ReaderName(TCellReader reader) {
  return reader == TCellReader::Integer ? "integer" : "real";
}

// JSON has no literal for infinity or NaN, so a limit that isn't finite is written as null. A
// script must read null as no numeric bound, not as zero.
void WriteLimit(TJsonWriter& json, double value) {
  if (std::isfinite(value))
    json.Number(value);
  else
    json.Null();
}
}  // namespace

void WriteParameterList(std::ostream& out, bool json, char separator) {
  TBoard board;
  // The separator goes in before the defaults are filled, because the filled cells hold text and
  // the reals among them must already carry it.
  board.SetDecimalSeparator(separator);
  board.FillDefaults();
  // Defaults come from a freshly filled board, looked up by column and row, not from the cell
  // table. Both output forms go through this lookup, so they can't disagree about a default.
  auto defaultText = [&](const TBoardCell& cell) -> const std::string& {
    return board.Cell(cell.Address.Column, cell.Address.Row);
  };
  if (json) {
    TJsonWriter writer(out);
    writer.BeginObject();
    writer.Key("decimal_separator");
    // The writer takes text, so the single character becomes a string of length one, for example
    // "," for a decimal comma.
    writer.String(std::string(1, separator));
    writer.Key("parameters");
    writer.BeginArray();
    for (const TBoardCell& cell : BoardCells) {
      writer.BeginObject();
      writer.Key("name");
      writer.String(cell.Name);
      writer.Key("column");
      writer.Integer(cell.Address.Column);
      writer.Key("row");
      writer.Integer(cell.Address.Row);
      writer.Key("caption");
      writer.String(cell.Caption);
      writer.Key("reader");
      writer.String(ReaderName(cell.Reader));
      writer.Key("unit");
      writer.String(cell.Unit);
      writer.Key("default");
      writer.String(defaultText(cell));
      // The range text is written even when it is empty, so each object has the same keys. The
      // numeric limits follow separately, and a script needn't parse the text.
      writer.Key("range");
      writer.String(cell.Range);
      writer.Key("min");
      WriteLimit(writer, cell.Min);
      writer.Key("max");
      WriteLimit(writer, cell.Max);
      writer.Key("meaning");
      writer.String(cell.Meaning);
      writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    // The newline ends the document after the outer object closes. The return then keeps the text
    // form from being appended to the JSON.
    out << '\n';
    return;
  }
  out << "The " << BoardCells.size()
      << " value cells of the board, by name (--set NAME=TEXT, run files) and by cell\n"
         "(--set C,R=TEXT). Reals are written with the decimal separator '"
      << separator << "'.\n";
  for (const TBoardCell& cell : BoardCells) {
    // A cell without a unit reads "none" here, while the JSON form keeps the empty string.
    out << '\n'
        << cell.Name << "  (" << cell.Address.Column << ',' << cell.Address.Row << ")  "
        << cell.Caption << "\n    " << cell.Meaning << "\n    " << ReaderName(cell.Reader)
        << ", unit " << (cell.Unit.empty() ? std::string_view("none") : cell.Unit) << ", default "
        << defaultText(cell);
    if (!cell.Range.empty()) out << ", range " << cell.Range;
    out << '\n';
  }
}

}  // namespace necksim
