// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sampling design over board parameters: its kind and size, the seed, the varied parameters
// with their distributions, and the texts typed into their cells at each point. Made once, here,
// for the batch driver and the Python package alike, so that the same options give the same
// points to the last bit.
//
// A point's value becomes its cell's text as follows:
// - a real cell: the distribution's value as the shortest text that reads back as the same
//   double, the board's decimal separator in place of '.';
// - an integer cell: uniform(a,b) and loguniform(a,b) need whole bounds and draw the whole
//   numbers a..b: the distribution is stretched over [a, b + 1) and its value rounded down, so
//   that each whole number has the share of [k, k + 1) (all equal for the uniform). A uniform
//   Latin hypercube of N points, N dividing b - a + 1, keeps its strata: each stratum's
//   (b - a + 1) / N whole numbers hold exactly one point (N = b - a + 1: each number once).
//   normal(mu,sd) is rounded to the nearest whole number, halves away from zero, and a truncated
//   one kept within the whole numbers of [low, high];
// - choice(a;b;c): the chosen text as given, in any cell.

#include <cstdint>
#include <string>
#include <vector>

#include "display/BoardCells.h"
#include "study/Design.h"
#include "study/Distribution.h"
#include "study/UnitSample.h"

namespace necksim {

struct TVariedParameter {
  const TBoardCell* Cell = nullptr;
  TDistribution Distribution;
};

// The text of `cell` at the unit coordinate u in [0, 1), as the header says.
std::string DesignCellText(const TBoardCell& cell, const TDistribution& distribution, double u,
                           char separator);

class TSampleDesign final : public TDesign {
 public:
  // Throws std::invalid_argument with a one-line message when a cell is varied twice, when
  // there is no parameter, or when an integer cell's distribution has bounds that are not whole
  // 32-bit numbers, or a truncation without a whole number inside.
  TSampleDesign(TDesignRequest request, std::vector<TVariedParameter> parameters,
                std::uint64_t seed, bool scramble, char separator);

  const TDesignRequest& Request() const { return DesignRequest; }
  std::uint64_t Seed() const { return DesignSeed; }
  bool Scrambled() const { return Scramble; }
  const std::vector<TVariedParameter>& Varied() const { return VariedList; }
  const std::vector<const TBoardCell*>& Parameters() const override { return Cells; }
  std::int64_t PointCount() const override {
    return DesignPointCount(DesignRequest, VariedList.size());
  }
  std::vector<std::string> PointTexts(std::int64_t point) const override;
  // "design", the kind, N, the seed, "scrambled" or "plain", then each parameter's name and
  // distribution text.
  void AddToHash(TScriptHash& hash) const override;
  // The columns that place a point in a saltelli or morris design (DesignLabelNames), and their
  // texts at `point`.
  std::vector<std::string> LabelNames() const override {
    return DesignLabelNames(DesignRequest.Kind);
  }
  std::vector<std::string> LabelTexts(std::int64_t point) const override {
    return DesignLabelTexts(DesignRequest, VariedList.size(), point);
  }
  // The unit coordinate of parameter j at point i.
  double Unit(std::int64_t point, std::size_t j) const {
    return Coordinates[static_cast<std::size_t>(point) * VariedList.size() + j];
  }

 private:
  TDesignRequest DesignRequest;
  std::vector<TVariedParameter> VariedList;
  std::vector<const TBoardCell*> Cells;
  std::uint64_t DesignSeed = 0;
  bool Scramble = false;
  char Separator = '.';
  std::vector<double> Coordinates;  // N x d, as UnitSample makes them
};

}  // namespace necksim
