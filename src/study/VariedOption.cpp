// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/VariedOption.h"

#include <stdexcept>

#include "platform/WholeNumber.h"

namespace necksim {

namespace {
// Turns the text of study options into cells, distributions and a sample design. MakeSampleDesign
// reads the design request, checks the seed, then passes each option text to ParseVariedOption,
// which cuts it at '=' and uses StudyCell for the left part. Errors detected here are thrown as
// std::invalid_argument.
[[noreturn]] void Fail(std::string_view option, const std::string& why) {
  throw std::invalid_argument("--vary '" + std::string(option) + "': " + why);
}

}  // namespace

const TBoardCell& StudyCell(std::string_view name) {
  if (const TBoardCell* cell = FindBoardCell(name)) return *cell;
  // The name lookup comes first, so a comma matters only when it fails. "3,7" is read as column 3,
  // row 7; if either half is no whole number, the unknown-parameter error below applies.
  if (const auto comma = name.find(','); comma != std::string_view::npos) {
    const std::optional<int> column = WholeNumber<int>(name.substr(0, comma));
    const std::optional<int> row = WholeNumber<int>(name.substr(comma + 1));
    if (column && row) {
      if (const TBoardCell* cell = FindBoardCell(TCellAddress{*column, *row})) return *cell;
      throw std::invalid_argument("cell (" + std::string(name) + ") holds no parameter");
    }
  }
  throw std::invalid_argument(
      "unknown parameter '" + std::string(name) +
      "' (a name of the board's cell table, e.g. Heterogeneity, or an address C,R)");
}

TVariedParameter ParseVariedOption(std::string_view option) {
  // The first '=' splits the option; later ones stay in the distribution's text.
  const auto equals = option.find('=');
  if (equals == std::string_view::npos) Fail(option, "expected NAME=DISTRIBUTION");
  TVariedParameter varied;
  try {
    varied.Cell = &StudyCell(option.substr(0, equals));
    varied.Distribution = ParseDistribution(option.substr(equals + 1));
  } catch (const std::invalid_argument& e) {
    // Rethrown through Fail because the inner message lacks the option's text.
    Fail(option, e.what());
  }
  return varied;
}

TSampleDesign MakeSampleDesign(std::string_view design, const std::vector<std::string>& varied,
                               std::uint64_t seed, bool scramble, char separator) {
  const TDesignRequest request = ParseDesignRequest(design);
  // MaxDesignSeed itself is accepted.
  if (seed > MaxDesignSeed)
    throw std::invalid_argument("--seed: at most " + std::to_string(MaxDesignSeed));
  std::vector<TVariedParameter> parameters;
  for (const std::string& option : varied) parameters.push_back(ParseVariedOption(option));
  return TSampleDesign(request, std::move(parameters), seed, scramble, separator);
}

}  // namespace necksim
