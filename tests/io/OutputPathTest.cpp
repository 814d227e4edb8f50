// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of output paths before a run: no throw, nothing created, the reason as an errno.

#include "io/OutputPath.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "IoTestDir.h"

namespace necksim {
namespace {

using testing::TIoTestDir;
namespace fs = std::filesystem;

// Paths relative to a directory holding: plain (a file), existing/ (a directory), loop (a
// symlink to itself), csv/Chart3.csv/ (a directory where a file is expected).
struct TPathCase {
  const char* Name;
  std::string Path;  // "@" stands for the test directory
  bool Directory;    // CheckOutputDirectory with Chart1.csv .. Chart4.csv, else CheckOutputFile
  int Error;
  std::string Failed = "";  // for directories: the path named, when not the directory itself
};

std::ostream& operator<<(std::ostream& out, const TPathCase& c) {
  return out << c.Name;
}

class TOutputPathTest : public ::testing::TestWithParam<TPathCase> {};

TEST_P(TOutputPathTest, CheckedWithoutCreatingAnything) {
  TIoTestDir dir;
  testing::WriteFile(dir / "plain", "x");
  fs::create_directories(dir.Path / "existing");
  fs::create_directories(dir.Path / "csv/Chart3.csv");
  fs::create_symlink("loop", dir.Path / "loop");
  const std::string before = dir.Listing();

  std::string path = GetParam().Path;
  if (path.rfind('@', 0) == 0) path = dir.Path.string() + path.substr(1);
  std::string failed;
  const int error =
      GetParam().Directory
          ? CheckOutputDirectory(path, {"Chart1.csv", "Chart2.csv", "Chart3.csv", "Chart4.csv"},
                                 failed)
          : CheckOutputFile(path);
  EXPECT_EQ(error, GetParam().Error) << std::strerror(error);
  if (GetParam().Directory) {
    std::string expected = GetParam().Failed.empty() ? GetParam().Path : GetParam().Failed;
    if (expected.rfind('@', 0) == 0) expected = dir.Path.string() + expected.substr(1);
    EXPECT_EQ(failed, expected);
  }
  EXPECT_EQ(dir.Listing(), before);
}

const std::string Long(300, 'n');

INSTANTIATE_TEST_SUITE_P(
    Table, TOutputPathTest,
    ::testing::Values(TPathCase{"NewFile", "@/state.json", false, 0},
                      TPathCase{"ExistingFile", "@/plain", false, 0},
                      TPathCase{"Device", "/dev/null", false, 0},
                      TPathCase{"EmptyFile", "", false, ENOENT},
                      TPathCase{"LongFile", "@/" + Long + ".json", false, ENAMETOOLONG},
                      TPathCase{"LoopFile", "@/loop", false, ELOOP},
                      TPathCase{"ProcFile", "/proc/necksim.json", false, ENOENT},
                      TPathCase{"DirectoryAsFile", "@/existing", false, EISDIR},
                      TPathCase{"FileAsParent", "@/plain/state.json", false, ENOTDIR},
                      TPathCase{"MissingParent", "@/missing/state.json", false, ENOENT},
                      TPathCase{"NewDirectory", "@/a/b/c", true, 0},
                      TPathCase{"ExistingDirectory", "@/existing", true, 0},
                      TPathCase{"EmptyDirectory", "", true, ENOENT},
                      TPathCase{"LongDirectory", "@/new/" + Long, true, ENAMETOOLONG},
                      TPathCase{"LoopDirectory", "@/loop", true, ELOOP},
                      TPathCase{"ProcDirectory", "/proc/necksim", true, ENOENT},
                      TPathCase{"FileAsDirectory", "@/plain", true, ENOTDIR},
                      TPathCase{"FileBelowNewDirectory", "@/plain/sub/out", true, ENOTDIR},
                      TPathCase{"DirectoryAsChartFile", "@/csv", true, EISDIR,
                                "@/csv/Chart3.csv"}));

TEST(TCannotWriteTest, NamesThePathEscapedAndTheReason) {
  EXPECT_EQ(CannotWrite("out\x1B[2J.json", ENOSPC),
            "cannot write 'out\\x1B[2J.json': No space left on device");
}

}  // namespace
}  // namespace necksim
