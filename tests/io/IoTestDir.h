// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh directory for one test, removed with everything in it afterwards.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace necksim::testing {

// Gives a test its own directory under the system's temporary path, with helpers that read and
// write whole files byte for byte. The process id and a per-process counter form the name, so
// tests running in parallel processes do not share one.
class TIoTestDir {
 public:
  TIoTestDir()
      : Path(std::filesystem::temp_directory_path() /
             ("necksim-io-" + std::to_string(::getpid()) + "-" + std::to_string(Count++))) {
    // A directory left behind under a reused process id would otherwise leak its files into this
    // test.
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path);
  }
  ~TIoTestDir() { std::filesystem::remove_all(Path); }
  std::string operator/(const std::string& name) const { return (Path / name).string(); }

  // Every entry's name, temporaries included, in order.
  std::string Listing() const {
    std::string names;
    std::vector<std::string> all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Path))
      all.push_back(entry.path().lexically_relative(Path).string());
    // Directory iteration order is unspecified; sorting lets listings taken before and after a
    // call be compared as strings.
    std::sort(all.begin(), all.end());
    for (const std::string& name : all) names += name + " ";
    return names;
  }

  std::filesystem::path Path;

 private:
  static inline int Count = 0;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the next one can already read the
  // text.
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace necksim::testing
