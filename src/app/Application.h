// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Qt side of the executable: the window's event loop, and the PNG rendering the batch driver
// uses (see io/PngRenderer.h).

#include <string>
#include <vector>

#include "io/PngRenderer.h"

namespace necksim {

class TProgram;

// Opens the window over a fresh program and runs the event loop; returns its exit code.
int RunWindow(int argc, char** argv);

// Renders window.png (the whole layout), Chart1.png .. Chart4.png, Image1.png and Image2.png of
// `program` through the window's own views, without changing the program, as encoded PNG files
// (see io/PngRenderer.h). Starts a QApplication on the offscreen platform when there is none.
// Returns "" or what went wrong.
std::string RenderPngImages(const TProgram& program, std::vector<TRenderedImage>& images);

// The same images written into `directory` (created when missing), all or none of them.
std::string RenderPng(const TProgram& program, const std::string& directory);

}  // namespace necksim
