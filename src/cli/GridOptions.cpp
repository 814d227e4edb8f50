// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/GridOptions.h"

#include <cmath>
#include <stdexcept>

#include "cli/WholeNumber.h"
#include "display/Board.h"
#include "io/JsonWriter.h"
#include "io/Utf8.h"
#include "platform/SplitText.h"
#include "study/VariedOption.h"

namespace necksim {

namespace {
// Gives every refusal the same prefix with the option as the user typed it. Being noreturn, it
// lets the callers use a checked value right after the test and lets FindCell end without a
// return.
[[noreturn]] void Fail(std::string_view option, const std::string& why) {
  throw std::invalid_argument("--sweep '" + std::string(option) + "': " + why);
}

// A range bound: a decimal number with '.' or ',' as its separator.
double ParseBound(std::string_view option, std::string_view text, std::string_view what) {
  // Works on a copy because the view cannot be changed. Both "0,5" and "0.5" read as one half; a
  // comma is never a thousands separator, so "1,000" reads as one.
  std::string canonical(text);
  for (char& c : canonical)
    if (c == ',') c = '.';
  const std::optional<double> value = WholeNumber<double>(canonical);
  // The second test refuses infinities and NaN, should the parser accept such a text.
  if (!value || !std::isfinite(*value))
    Fail(option, "malformed range " + std::string(what) + " '" + std::string(text) + "'");
  return *value;
}

// Returns a count from 1 to MaxStudyPoints. The upper limit also bounds the loop in
// ParseSweepAxis, which visits every value of the range.
std::int64_t ParseCount(std::string_view option, std::string_view text) {
  const std::optional<std::int64_t> value = WholeNumber<std::int64_t>(text);
  if (!value) Fail(option, "malformed range count '" + std::string(text) + "'");
  if (*value < 1) Fail(option, "the range count must be at least 1, not " + std::string(text));
  if (*value > MaxStudyPoints)
    Fail(option, "the range count " + std::string(text) + " is over the grid's limit of " +
                     std::to_string(MaxStudyPoints) + " points");
  return *value;
}

// Looks the name up and rewords a refusal so that it names the whole --sweep option.
const TBoardCell& FindCell(std::string_view option, std::string_view name) {
  try {
    return StudyCell(name);
  } catch (const std::invalid_argument& refusal) {
    Fail(option, refusal.what());
  }
}

}  // namespace

TGridAxis ParseSweepAxis(std::string_view option, char separator) {
  // The first equals sign divides the option, so further ones belong to the values.
  const auto equals = option.find('=');
  if (equals == std::string_view::npos) Fail(option, "expected NAME=VALUES");
  // The cell is resolved before the values are looked at, so an unknown name is reported ahead of
  // any mistake in them.
  const TBoardCell& cell = FindCell(option, option.substr(0, equals));
  const std::string_view values = option.substr(equals + 1);
  if (values.empty()) Fail(option, "no values");
  // As --set: the board keeps texts exactly as typed, and the results must stay valid UTF-8.
  if (!IsValidUtf8(values))
    throw std::invalid_argument("--sweep " + std::string(cell.Name) +
                                ": the text is not valid UTF-8");

  // One colon anywhere makes the values a range, so a text in a list cannot contain a colon.
  // "20;46" is a list of two texts, "0.5:1.5:3" a range of three values.
  if (values.find(':') == std::string_view::npos) {
    std::vector<std::string> list;
    for (std::string_view text : SplitText(values, ';')) {
      if (text.empty()) Fail(option, "an empty value in the list");
      list.emplace_back(text);
    }
    // The separator plays no part here, since the listed texts are passed on as they were typed.
    return TGridAxis(cell, std::move(list));
  }

  const std::vector<std::string_view> parts = SplitText(values, ':');
  // Three parts make a linear range; a fourth part is accepted only if it is exactly "log".
  if (parts.size() < 3 || parts.size() > 4 || (parts.size() == 4 && parts[3] != "log"))
    Fail(option,
         "malformed range '" + std::string(values) + "' (from:to:count or from:to:count:log)");
  const double from = ParseBound(option, parts[0], "start");
  const double to = ParseBound(option, parts[1], "end");
  const std::int64_t count = ParseCount(option, parts[2]);
  const bool log = parts.size() == 4;
  // A single value cannot be both the start and the end unless they are equal: "5:5:1" passes and
  // "5:6:1" is refused.
  if (count == 1 && from != to) Fail(option, "a range of count 1 must start where it ends");
  // Zero and negative numbers have no real logarithm, so there is nothing to space evenly between
  // such bounds.
  if (log && (from <= 0 || to <= 0)) Fail(option, "a log range needs a start and an end above 0");
  // Every value is checked before anything runs; the texts are made when a point needs them.
  const bool integer = cell.Reader == TCellReader::Integer;
  for (std::int64_t i = 0; i < count; ++i) {
    const double value = RangeValue(from, to, count, log, i);
    // Finite bounds do not guarantee finite values in between: the distance from -1e308 to 1e308
    // is 2e308, more than a double can hold.
    if (!std::isfinite(value)) Fail(option, "the range gives a value beyond the double range");
    // An integer cell needs every value whole and of a magnitude below 2^63, the first power of
    // two beyond std::int64_t. "0:60:4" gives 0, 20, 40 and 60 and passes; "0:70:4" has 23.33 as
    // its second value and is refused.
    if (integer && (value != std::trunc(value) || std::fabs(value) >= 0x1p63))
      Fail(option,
           std::string(cell.Name) + " is an integer, but the range gives " + ShortestDouble(value));
  }
  // The axis gets the bounds and not a list of texts; the separator goes along for when the texts
  // are made.
  return TGridAxis(cell, from, to, count, log, separator);
}

std::unique_ptr<TGridDesign> ParseGridDesign(const std::vector<std::string>& sweeps,
                                             char separator) {
  // The axes keep the order of the options, which decides which of them varies fastest; the first
  // malformed option ends the parsing by its exception.
  std::vector<TGridAxis> axes;
  for (const std::string& sweep : sweeps) axes.push_back(ParseSweepAxis(sweep, separator));
  return std::make_unique<TGridDesign>(std::move(axes));
}

}  // namespace necksim
