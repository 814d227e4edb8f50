// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/Design.h"

namespace necksim {

// Builds the swept columns of the results table from what a concrete design supplies. Names and
// PointValues both put parameters before labels, so headings and values line up. This relies on
// the design returning its texts in the order of Parameters() and LabelNames().
std::vector<std::string> TDesign::Names() const {
  std::vector<std::string> names;
  for (const TBoardCell* cell : Parameters()) names.emplace_back(cell->Name);
  for (std::string& label : LabelNames()) names.push_back(std::move(label));
  return names;
}

std::vector<TSweptValue> TDesign::PointValues(std::int64_t point) const {
  const std::vector<std::string> texts = PointTexts(point);
  std::vector<TSweptValue> values;
  values.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i)
    values.emplace_back(std::string(Parameters()[i]->Name), texts[i]);
  const std::vector<std::string> names = LabelNames(), labels = LabelTexts(point);
  for (std::size_t i = 0; i < names.size(); ++i) values.emplace_back(names[i], labels[i]);
  return values;
}

}  // namespace necksim
