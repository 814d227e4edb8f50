// SPDX-License-Identifier: GPL-3.0-or-later
// The atomic writer: the destination holds its previous contents or the complete new ones, never
// a half file, and no temporary stays behind.

#include "io/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cctype>

#include <cerrno>

#include "IoTestDir.h"
#include "io/FdStream.h"
#include "support/FileSizeLimit.h"

namespace necksim {
namespace {

using support::TFileSizeLimit;
using testing::ReadFile;
using testing::TIoTestDir;
using testing::WriteFile;
namespace fs = std::filesystem;

// Runs the file writer against real files in a scratch directory. Most tests go through this
// helper, which hands a callback to WriteOutputFile and returns 0 or an errno value; they then
// compare contents, permission bits and the directory listing. Because the listing is compared as
// a whole, a leftover temporary would fail the test. The remaining tests use TAtomicFile,
// TemporaryName, WriteDirectoryFiles and TFdOStream directly.
int Write(const std::string& path, const std::string& text) {
  return WriteOutputFile(path, [&](std::ostream& out) { out << text; });
}

mode_t Mode(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type and keeps the permission, set-id and sticky bits. stat follows
  // symlinks, so a link would report its target's mode.
  return info.st_mode & 07777;
}

TEST(TAtomicFileTest, NewFileGetsTheUsualModeAndNoTemporaryStays) {
  TIoTestDir dir;
  // The mask belongs to the whole process, so the old one is kept and put back. With 022 the usual
  // 0666 becomes 0644.
  const mode_t mask = ::umask(022);
  ASSERT_EQ(Write(dir / "new.json", "{}\n"), 0);
  ::umask(mask);
  EXPECT_EQ(ReadFile(dir / "new.json"), "{}\n");
  EXPECT_EQ(Mode(dir / "new.json"), 0644u);
  EXPECT_EQ(dir.Listing(), "new.json ");
}

TEST(TAtomicFileTest, ReplacedFileKeepsItsPermissionBits) {
  TIoTestDir dir;
  WriteFile(dir / "state.json", "previous");
  ::chmod((dir / "state.json").c_str(), 0640);
  ASSERT_EQ(Write(dir / "state.json", "new"), 0);
  EXPECT_EQ(ReadFile(dir / "state.json"), "new");
  // 0640 differs from the 0644 of a new file, so a replacement that got default bits would be
  // noticed.
  EXPECT_EQ(Mode(dir / "state.json"), 0640u);
  EXPECT_EQ(dir.Listing(), "state.json ");
}

TEST(TAtomicFileTest, FailedWriteLeavesThePreviousFileAndNoTemporary) {
  TIoTestDir dir;
  WriteFile(dir / "state.json", "previous");
  // Declared outside the block so that the limit object is gone before the results are checked.
  int error = 0;
  {
    TFileSizeLimit limit(4096);
    // Far more than the 4096 allowed, so the write fails partway with EFBIG.
    error = Write(dir / "state.json", std::string(200000, 'x'));
  }
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(ReadFile(dir / "state.json"), "previous");
  EXPECT_EQ(dir.Listing(), "state.json ");
}

TEST(TAtomicFileTest, UnfinishedFileIsDiscarded) {
  TIoTestDir dir;
  WriteFile(dir / "state.json", "previous");
  {
    TAtomicFile file(dir / "state.json");
    ASSERT_TRUE(file.Open());
    // Nothing finishes the file before the block ends, so its destruction has to discard what was
    // written.
    file.Stream() << std::string(100000, 'x');
    EXPECT_NE(dir.Listing(), "state.json ");  // the temporary exists meanwhile
  }
  EXPECT_EQ(ReadFile(dir / "state.json"), "previous");
  EXPECT_EQ(dir.Listing(), "state.json ");
}

TEST(TAtomicFileTest, SymlinkIsFollowedAndStays) {
  TIoTestDir dir;
  fs::create_directories(dir.Path / "real");
  WriteFile(dir / "real/state.json", "previous");
  // A relative link target counts from the link's own directory, not from the working directory.
  fs::create_symlink("real/state.json", dir.Path / "link.json");
  ASSERT_EQ(Write(dir / "link.json", "new"), 0);
  EXPECT_TRUE(fs::is_symlink(dir.Path / "link.json"));
  EXPECT_EQ(ReadFile(dir / "real/state.json"), "new");
  EXPECT_EQ(dir.Listing(), "link.json real real/state.json ");
}

TEST(TAtomicFileTest, DanglingSymlinkCreatesItsTarget) {
  TIoTestDir dir;
  fs::create_symlink("target.json", dir.Path / "link.json");
  ASSERT_EQ(Write(dir / "link.json", "new"), 0);
  EXPECT_TRUE(fs::is_symlink(dir.Path / "link.json"));
  EXPECT_EQ(ReadFile(dir / "target.json"), "new");
}

TEST(TAtomicFileTest, DevicesAreWrittenDirectlyAndChecked) {
  EXPECT_EQ(Write("/dev/null", "anything"), 0);
  // /dev/full accepts an open but fails writes with ENOSPC, so success here would mean that a
  // write error was lost.
  EXPECT_EQ(Write("/dev/full", "anything"), ENOSPC);
  TIoTestDir dir;
  fs::create_symlink("/dev/full", dir.Path / "full.csv");
  EXPECT_EQ(Write(dir / "full.csv", "anything"), ENOSPC);
  EXPECT_TRUE(fs::is_symlink(dir.Path / "full.csv"));
  EXPECT_EQ(dir.Listing(), "full.csv ");
}

TEST(TAtomicFileTest, RefusesDirectoriesLoopsAndEmptyNames) {
  TIoTestDir dir;
  // A link to itself can never be resolved, which gives ELOOP.
  fs::create_symlink("loop", dir.Path / "loop");
  EXPECT_EQ(Write(dir.Path.string(), "x"), EISDIR);
  EXPECT_EQ(Write(dir / "loop", "x"), ELOOP);
  EXPECT_EQ(Write("", "x"), ENOENT);
  // A single write does not create missing parent directories, whereas WriteDirectoryFiles does.
  EXPECT_EQ(Write(dir / "missing/state.json", "x"), ENOENT);
  EXPECT_EQ(dir.Listing(), "loop ");
}

TEST(TAtomicFileTest, TemporaryNamesAreRecognisableAndFitTheNameLimit) {
  // out/.Chart1.csv.necksim-XXXXXX.tmp, X a letter or digit (matched by hand: <regex> trips a
  // false uninitialised-use warning of GCC 12 in the sanitizer build).
  const std::string name = TemporaryName("out/Chart1.csv", 12345);
  const std::string prefix = "out/.Chart1.csv.necksim-", suffix = ".tmp";
  ASSERT_EQ(name.size(), prefix.size() + 6 + suffix.size()) << name;
  EXPECT_EQ(name.substr(0, prefix.size()), prefix);
  EXPECT_EQ(name.substr(prefix.size() + 6), suffix);
  for (char c : name.substr(prefix.size(), 6))
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
  EXPECT_NE(TemporaryName("a", 1), TemporaryName("a", 2));
  const std::string longName(250, 'n');
  const std::string temporary = TemporaryName(longName, 7);
  // The dot, 250 letters and the 19 bytes from .necksim- to .tmp would make 270, so the name is
  // cut to 235 letters to reach 255.
  EXPECT_EQ(temporary.size(), 255u);
  EXPECT_EQ(temporary.rfind(".necksim-"), 255u - 19u);
  // A cut never splits a character: two-byte letters, cut where one would be split.
  std::string cyrillic;
  for (int i = 0; i < 130; ++i) cyrillic += "ж";
  const std::string cut = TemporaryName(cyrillic, 7);
  EXPECT_LE(cut.size(), 255u);
  // Each letter takes two bytes and 235 bytes are free, so at most 117 whole letters fit. An odd
  // remainder would mean half a letter.
  EXPECT_EQ((cut.size() - 1 - 19) % 2, 0u);
}

TEST(TAtomicFileTest, DirectoryFilesArePutInPlaceAllOrNone) {
  TIoTestDir dir;
  const auto files = [](const std::string& text) {
    std::vector<TOutputFile> list;
    for (const char* name : {"a.csv", "b.csv", "c.csv"})
      list.push_back({name, [text](std::ostream& out) { out << text; }});
    return list;
  };
  // Neither directory exists yet; the call has to create both.
  const std::string out = dir / "new/out";
  EXPECT_TRUE(WriteDirectoryFiles(out, files("first")).empty());
  EXPECT_EQ(ReadFile(out + "/c.csv"), "first");

  fs::remove(out + "/b.csv");
  fs::create_directory(out + "/b.csv");  // cannot be written
  const std::vector<TWriteFailure> failures = WriteDirectoryFiles(out, files("second"));
  // Only the blocked file is reported, yet a.csv, which precedes it in the list, must keep its
  // first contents too.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].Path, out + "/b.csv");
  EXPECT_EQ(failures[0].Error, EISDIR);
  EXPECT_EQ(ReadFile(out + "/a.csv"), "first");
  EXPECT_EQ(ReadFile(out + "/c.csv"), "first");
  EXPECT_EQ(dir.Listing(), "new new/out new/out/a.csv new/out/b.csv new/out/c.csv ");
}

TEST(TFdStreamTest, KeepsTheFirstError) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  {
    TFdOStream out(full);
    out << "text";
    EXPECT_EQ(FlushStream(out), ENOSPC);
    out << "more";
    // The first error stays reported after further output.
    EXPECT_EQ(FlushStream(out), ENOSPC);
  }
  ::close(full);
  // The descriptor number was closed just above, so writing to it has to give EBADF.
  TFdOStream closed(full);
  closed << std::string(100000, 'x');  // larger than the buffer: written at once
  EXPECT_FALSE(closed);
  EXPECT_EQ(FlushStream(closed), EBADF);
}

}  // namespace
}  // namespace necksim
