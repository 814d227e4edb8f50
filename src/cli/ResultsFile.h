// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A results table being written: a temporary beside the destination, renamed over it only when
// the table is complete (or closed with its "incomplete" line), so that a reader never sees half
// a table and a failed write leaves the previous file as it was.

#include <filesystem>
#include <fstream>
#include <string>

namespace necksim {

class TResultsFile {
 public:
  explicit TResultsFile(std::string path);
  ~TResultsFile();  // removes the temporary unless published
  TResultsFile(const TResultsFile&) = delete;
  TResultsFile& operator=(const TResultsFile&) = delete;

  std::ostream& Stream() { return Out; }
  bool Good() const { return static_cast<bool>(Out); }
  // Closes the temporary, checked, and renames it over the destination.
  bool Publish();
  const std::string& Path() const { return Destination; }

 private:
  std::string Destination;
  std::filesystem::path Temporary;
  std::ofstream Out;
  bool Published = false;
};

}  // namespace necksim
