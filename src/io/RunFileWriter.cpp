// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/RunFileWriter.h"

#include "Version.h"

#include "io/JsonWriter.h"
#include "io/ParameterFile.h"

namespace necksim {

// Writes the JSON by hand, one cell of BoardCells a line, quoting each name and text through
// JsonQuoted so that no character can break the syntax. The comma goes before each parameter but
// the first, so none trails.
void WriteRunFile(const TBoard& board, TMode mode, std::ostream& out) {
  out << "{\n  \"format\": " << JsonQuoted(RunFormat)
      << ",\n  \"necksim_version\": " << JsonQuoted(NECKSIM_VERSION)
      << ",\n  \"decimal_separator\": " << JsonQuoted(std::string(1, board.DecimalSeparator()))
      << ",\n  \"mode\": " << JsonQuoted(ModeName(mode)) << ",\n  \"parameters\": {";
  bool first = true;
  for (const TBoardCell& cell : BoardCells) {
    out << (first ? "\n    " : ",\n    ") << JsonQuoted(cell.Name) << ": "
        << JsonQuoted(board.Cell(cell.Address.Column, cell.Address.Row));
    first = false;
  }
  out << "\n  }\n}\n";
}

}  // namespace necksim
