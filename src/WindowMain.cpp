// SPDX-License-Identifier: GPL-3.0-or-later
// The window program, run by necksim: without options the window, with options (always --png
// among them) the same batch driver as necksim's, with the PNG renderer, so that the rendered
// state is exactly the batch run's.
#include "app/Application.h"
#include "cli/BatchDriver.h"

int main(int argc, char** argv) {
  if (argc <= 1) return necksim::RunWindow(argc, argv);
  return necksim::RunBatch(argc, argv, &necksim::RenderPngImages);
}
