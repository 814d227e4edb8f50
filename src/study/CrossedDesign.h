// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A design repeated at every point of another: --sweep and --design together run the whole
// sampling design at each grid point, the grid outermost (point = grid point x N + design point),
// so that, say, a Latin hypercube of material parameters runs at each of three temperatures.

#include <memory>

#include "study/Design.h"

namespace necksim {

class TCrossedDesign final : public TDesign {
 public:
  // Throws std::invalid_argument when a parameter is in both (a name both swept and varied) or
  // the product is larger than MaxStudyPoints.
  TCrossedDesign(std::shared_ptr<const TDesign> outer, std::shared_ptr<const TDesign> inner);

  const std::vector<const TBoardCell*>& Parameters() const override { return Cells; }
  std::int64_t PointCount() const override { return Points; }
  std::vector<std::string> PointTexts(std::int64_t point) const override;
  // The inner design's labels (a saltelli or morris design within each grid point).
  std::vector<std::string> LabelNames() const override { return Inner->LabelNames(); }
  std::vector<std::string> LabelTexts(std::int64_t point) const override {
    return Inner->LabelTexts(point % Inner->PointCount());
  }
  const TDesign& OuterDesign() const { return *Outer; }
  const TDesign& InnerDesign() const { return *Inner; }
  // The outer design, "within", the inner one.
  void AddToHash(TScriptHash& hash) const override;

 private:
  std::shared_ptr<const TDesign> Outer, Inner;
  std::vector<const TBoardCell*> Cells;
  std::int64_t Points = 0;
};

}  // namespace necksim
