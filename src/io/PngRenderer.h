// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interface between the batch driver and whoever renders its PNGs. The images come from the
// window's own views, which live in the Qt layer above the driver; the executable that has that
// layer passes its renderer to the driver, and without one --png is a usage error. The renderer
// only encodes the images: the driver writes them, atomically, as it writes every other output.
// It lives here, below both, so that the window includes nothing of the batch driver.

#include <string>
#include <vector>

#include "display/ChartTables.h"

namespace necksim {

class TProgram;

// The files of --png DIR, in the order the renderer returns them: the whole window, each chart
// of the charts' tables in their order, then the two pictures.
inline const std::vector<std::string> PngFileNames = [] {
  std::vector<std::string> names{"window.png"};
  for (const TChartStyle& chart : ChartStyles()) names.push_back(std::string(chart.Name) + ".png");
  names.insert(names.end(), {"Image1.png", "Image2.png"});
  return names;
}();

struct TRenderedImage {
  std::string Name;  // one of PngFileNames
  std::string Png;   // the encoded file
};

// Renders every image of PngFileNames into `images`. Returns an empty string on success,
// otherwise what went wrong.
using TPngRenderer = std::string (*)(const TProgram& program, std::vector<TRenderedImage>& images);

}  // namespace necksim
