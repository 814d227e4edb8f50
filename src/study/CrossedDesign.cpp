// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/CrossedDesign.h"

#include <algorithm>
#include <stdexcept>

#include "study/ScriptHash.h"

namespace necksim {

// Crosses two designs into one whose points are all pairs of an outer and an inner point. The
// constructor joins the parameter lists, outer first, and fixes the point count; PointTexts later
// splits an index back into its pair and joins the texts in the same order.
TCrossedDesign::TCrossedDesign(std::shared_ptr<const TDesign> outer,
                               std::shared_ptr<const TDesign> inner)
    : Outer(std::move(outer)), Inner(std::move(inner)), Cells(Outer->Parameters()) {
  for (const TBoardCell* cell : Inner->Parameters()) {
    if (std::find(Cells.begin(), Cells.end(), cell) != Cells.end())
      throw std::invalid_argument("--vary " + std::string(cell->Name) +
                                  ": the parameter is swept by --sweep as well; it is either "
                                  "swept or varied");
    Cells.push_back(cell);
  }
  // Dividing avoids overflow in the product. An inner design of 4,000,000 points allows 2 outer
  // ones, so 3 are refused.
  if (Outer->PointCount() > MaxStudyPoints / Inner->PointCount())
    throw std::invalid_argument("--sweep with --design: more than " +
                                std::to_string(MaxStudyPoints) + " points");
  Points = Outer->PointCount() * Inner->PointCount();
}

std::vector<std::string> TCrossedDesign::PointTexts(std::int64_t point) const {
  // The inner index runs fastest: with 100 inner points, point 250 is outer point 2 and inner
  // point 50.
  std::vector<std::string> texts = Outer->PointTexts(point / Inner->PointCount());
  std::vector<std::string> inner = Inner->PointTexts(point % Inner->PointCount());
  texts.insert(texts.end(), std::make_move_iterator(inner.begin()),
               std::make_move_iterator(inner.end()));
  return texts;
}

void TCrossedDesign::AddToHash(TScriptHash& hash) const {
  Outer->AddToHash(hash);
  hash.Add("within");
  Inner->AddToHash(hash);
}

}  // namespace necksim
