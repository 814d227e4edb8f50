// SPDX-License-Identifier: GPL-3.0-or-later
// necksim: with options the window-less batch driver; without options, or with --png, the window
// program takes over the process (it links Qt, which a batch run does not need to load).
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "WindowProgram.h"
#include "cli/BatchDriver.h"
#include "cli/BatchOptions.h"

namespace {
// --png as the parser reads it; options that do not parse are the batch driver's to report.
bool AsksForPng(int argc, char** argv) {
  try {
    return necksim::ParseBatchOptions(std::vector<std::string>(argv + 1, argv + argc))
        .PngDirectory.has_value();
  } catch (const std::invalid_argument&) {
    return false;
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc <= 1 || AsksForPng(argc, argv)) {
    const std::string problem = necksim::ExecWindowProgram(argv);
    std::cerr << "necksim: " << problem << '\n';
    if (argc <= 1)
      std::cerr << "necksim: without a window, run the commands as options (necksim --help)\n";
    return 2;
  }
  return necksim::RunBatch(argc, argv, nullptr);
}
