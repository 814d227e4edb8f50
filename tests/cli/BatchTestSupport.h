// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Running the batch driver in-process for the tests of its options and files.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/BatchDriver.h"

namespace necksim::testing_support {

struct TBatchResult {
  int Status;
  std::string Out, Err;
};

// Captures what RunBatch writes to its two stream arguments; an exception it lets out reaches the
// calling test.
inline TBatchResult RunBatchDriver(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = RunBatch(arguments, out, err);
  return {status, out.str(), err.str()};
}

// A fresh folder under the temporary directory, removed with its contents.
class TScratchDir {
 public:
  // The process id separates test processes and Count separates folders within one, as in
  // necksim-files-4711-0 and then necksim-files-4711-1.
  TScratchDir()
      : Path(std::filesystem::temp_directory_path() /
             ("necksim-files-" + std::to_string(::getpid()) + "-" + std::to_string(Count++))) {
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path);
  }
  ~TScratchDir() { std::filesystem::remove_all(Path); }
  // A copy would remove the same folder a second time, while the other object may still use it.
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;

  // Binary mode keeps the bytes as given. The temporary stream closes at the end of its statement,
  // so the file is complete when its path is returned.
  std::string File(const std::string& name, const std::string& content) const {
    const std::filesystem::path path = Path / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  // Only forms the path; nothing is created.
  std::string operator/(const std::string& name) const { return (Path / name).string(); }

  std::filesystem::path Path;

 private:
  static inline int Count = 0;
};

// A file that cannot be opened gives an empty string, not an error.
inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace necksim::testing_support
