// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The batch driver renders PNGs through the window's own views, which live in the Qt layer. The
// executable passes the renderer in; without one, --png is a usage error. The renderer only
// encodes the images: the driver writes them, atomically, as it writes every other output.

#include <string>
#include <vector>

namespace necksim {

class TProgram;

// The files of --png DIR, in the order the renderer returns them.
inline const std::vector<std::string> PngFileNames = {"window.png", "Chart1.png", "Chart2.png",
                                                      "Chart3.png", "Chart4.png", "Image1.png",
                                                      "Image2.png"};

struct TRenderedImage {
  std::string Name;  // one of PngFileNames
  std::string Png;   // the encoded file
};

// Renders every image of PngFileNames into `images`. Returns an empty string on success,
// otherwise what went wrong.
using TPngRenderer = std::string (*)(const TProgram& program, std::vector<TRenderedImage>& images);

}  // namespace necksim
