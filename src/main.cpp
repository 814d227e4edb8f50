// SPDX-License-Identifier: GPL-3.0-or-later
// necksim: without options the window, with options the window-less batch driver.
#include "cli/BatchDriver.h"

#ifdef NECKSIM_HAVE_APP
#include "app/Application.h"
#endif

int main(int argc, char** argv) {
#ifdef NECKSIM_HAVE_APP
  if (argc <= 1) return necksim::RunWindow(argc, argv);
  return necksim::RunBatch(argc, argv, &necksim::RenderPng);
#else
  return necksim::RunBatch(argc, argv, nullptr);
#endif
}
