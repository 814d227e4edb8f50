// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/SampleDesign.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "io/JsonWriter.h"
#include "study/ScriptHash.h"

namespace necksim {

namespace {
// The 32-bit range the board's integer reader accepts.
constexpr double IntegerLow = -2147483648.0, IntegerHigh = 2147483647.0;

// NaN fails the first comparison and the infinities fail the range, so a value that passes can be
// cast to an integer.
bool Whole(double x) {
  return x == std::trunc(x) && x >= IntegerLow && x <= IntegerHigh;
}

[[noreturn]] void Fail(const TBoardCell& cell, const std::string& why) {
  throw std::invalid_argument("--vary " + std::string(cell.Name) + ": " + why);
}

void CheckIntegerCell(const TBoardCell& cell, const TDistribution& d) {
  switch (d.Kind) {
    case TDistributionKind::Uniform:
    case TDistributionKind::LogUniform:
      if (!Whole(d.A) || !Whole(d.B))
        Fail(cell, "an integer cell needs whole bounds (32-bit), not " + ShortestDouble(d.A) +
                       " and " + ShortestDouble(d.B));
      break;
    case TDistributionKind::Normal:
      // A truncation to [2.2, 2.8] fails, since 3 > 2; [2.2, 3.1] passes, as it holds 3.
      // IntegerValue relies on this for its clamp.
      if (std::ceil(d.Low) > std::floor(d.High))
        Fail(cell, "an integer cell needs a whole number within the truncation");
      break;
    case TDistributionKind::Choice:
      break;
  }
}

std::int64_t IntegerValue(const TDistribution& d, double u) {
  switch (d.Kind) {
    case TDistributionKind::Uniform:
    case TDistributionKind::LogUniform: {
      TDistribution stretched = d;
      // uniform(1,3) is drawn over [1, 4): u = 0.5 gives 2.5 and so 2. The min keeps a value that
      // rounding brings up to B + 1 within the bounds.
      stretched.B = d.B + 1;
      return static_cast<std::int64_t>(std::min(std::floor(stretched.Quantile(u)), d.B));
    }
    case TDistributionKind::Normal: {
      double x = std::round(d.Quantile(u));
      // Rounding can leave the truncation: with a low bound of 2.2, a draw of 2.3 rounds to 2 and
      // is brought back to 3. std::clamp needs its low end not above its high end, which
      // CheckIntegerCell has ensured.
      if (d.Truncated()) x = std::clamp(x, std::ceil(d.Low), std::floor(d.High));
      // Keeps a far tail of the normal within the board's integer range.
      return static_cast<std::int64_t>(std::clamp(x, IntegerLow, IntegerHigh));
    }
    case TDistributionKind::Choice:
      break;
  }
  throw std::logic_error("IntegerValue of a choice");
}
}  // namespace

std::string DesignCellText(const TBoardCell& cell, const TDistribution& distribution, double u,
                           char separator) {
  // Choices are settled before the cell's type is looked at, so their text is never rounded and
  // keeps its own decimal point; IntegerValue counts on not being given one.
  if (distribution.Kind == TDistributionKind::Choice)
    return distribution.Choices[distribution.ChoiceIndex(u)];
  if (cell.Reader == TCellReader::Integer) return std::to_string(IntegerValue(distribution, u));
  std::string text = ShortestDouble(distribution.Quantile(u));
  for (char& c : text)
    if (c == '.') c = separator;
  return text;
}

TSampleDesign::TSampleDesign(TDesignRequest request, std::vector<TVariedParameter> parameters,
                             std::uint64_t seed, bool scramble, char separator)
    : DesignRequest(request),
      VariedList(std::move(parameters)),
      DesignSeed(seed),
      Scramble(scramble),
      Separator(separator) {
  if (VariedList.empty())
    throw std::invalid_argument("--design: no --vary NAME=DISTRIBUTION given");
  for (std::size_t i = 0; i < VariedList.size(); ++i) {
    // Cells are compared by address, so two entries for one cell must point to the same TBoardCell
    // object.
    for (std::size_t j = 0; j < i; ++j)
      if (VariedList[j].Cell == VariedList[i].Cell) Fail(*VariedList[i].Cell, "varied twice");
    if (VariedList[i].Cell->Reader == TCellReader::Integer)
      CheckIntegerCell(*VariedList[i].Cell, VariedList[i].Distribution);
    // Cells keeps the order of VariedList, so index j means the same parameter in Parameters(),
    // PointTexts() and Unit().
    Cells.push_back(VariedList[i].Cell);
  }
  // Drawn once, after all checks have passed. PointTexts only reads these coordinates, so a
  // point's texts do not depend on which points were asked for before.
  Coordinates = UnitSample(DesignRequest, VariedList.size(), DesignSeed, Scramble);
}

std::vector<std::string> TSampleDesign::PointTexts(std::int64_t point) const {
  std::vector<std::string> texts;
  texts.reserve(VariedList.size());
  for (std::size_t j = 0; j < VariedList.size(); ++j)
    texts.push_back(
        DesignCellText(*VariedList[j].Cell, VariedList[j].Distribution, Unit(point, j), Separator));
  return texts;
}

// The coordinates themselves are not hashed, only what they are made from. The order and wording
// of these texts are part of every study id, so changing either changes the ids.
void TSampleDesign::AddToHash(TScriptHash& hash) const {
  hash.Add("design");
  hash.Add(DesignKindName(DesignRequest.Kind));
  hash.Add(std::to_string(DesignRequest.Points));
  hash.Add(std::to_string(DesignSeed));
  hash.Add(Scramble ? "scrambled" : "plain");
  // A morris design's grid and spreading decide its points too; the other kinds' texts stay as
  // they were, so that their study ids do not change.
  if (DesignRequest.Kind == TDesignKind::Morris) {
    hash.Add(std::to_string(DesignRequest.Levels));
    hash.Add(std::to_string(DesignRequest.Candidates));
  }
  for (const TVariedParameter& p : VariedList) {
    hash.Add(p.Cell->Name);
    hash.Add(p.Distribution.Text);
  }
}

}  // namespace necksim
