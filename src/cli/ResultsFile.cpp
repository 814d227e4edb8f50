// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ResultsFile.h"

#include <unistd.h>

namespace necksim {

namespace fs = std::filesystem;

TResultsFile::TResultsFile(std::string path) : Destination(std::move(path)) {
  const fs::path destination(Destination);
  // The temporary sits in the destination's own directory, so the rename stays within one file
  // system. With process id 412, "out/t.csv" is written as "out/.t.csv.necksim-412.tmp".
  Temporary =
      (destination.has_parent_path() ? destination.parent_path() : fs::path(".")) /
      ("." + destination.filename().string() + ".necksim-" + std::to_string(::getpid()) + ".tmp");
  Out.open(Temporary, std::ios::binary | std::ios::trunc);
}

TResultsFile::~TResultsFile() {
  if (Published) return;
  Out.close();
  std::error_code ignored;
  fs::remove(Temporary, ignored);
}

bool TResultsFile::Publish() {
  Out.close();
  // Closing flushes the last buffered data, so the stream is tested only afterwards.
  if (!Out) return false;
  std::error_code error;
  fs::rename(Temporary, Destination, error);
  Published = !error;
  return Published;
}

}  // namespace necksim
