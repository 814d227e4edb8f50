// SPDX-License-Identifier: GPL-3.0-or-later
// The partial results table: a study stopped anywhere (the writer dropped without finishing, a
// torn or foreign line after its rows) is resumed from its complete runs, and its final table is
// byte for byte an uninterrupted run's; another study's partial table is refused untouched.
#include "study/PartialResults.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>

#include "io/IoTestDir.h"
#include "study/ResultsWriter.h"

namespace necksim {
namespace {

using testing::ReadFile;
using testing::TIoTestDir;
using testing::WriteFile;

TStudyIdentity Study(TResultsFormat format, TShard shard = {}, std::int64_t replicates = 0) {
  TStudyIdentity identity;
  identity.SweepId = "0123456789abcdef";
  identity.Version = "9.9.9";
  identity.DesignHash = "d";
  identity.ScriptHash = "s";
  identity.Points = 20;
  identity.Shard = shard;
  identity.Replicates = replicates;
  identity.Format = format;
  identity.Columns = {
      {"point", TResultType::Integer, ""},    {"Heterogeneity", TResultType::Text, ""},
      {"repeat", TResultType::Integer, ""},   {"Elongation", TResultType::Real, ""},
      {"StopMessage", TResultType::Text, ""}, {"Error", TResultType::Text, ""},
      {"SweepId", TResultType::Text, ""}};
  if (replicates > 0)
    identity.Columns.insert(identity.Columns.begin() + 1, {"specimen", TResultType::Integer, ""});
  return identity;
}

// The rows of run `run`: 1 to 3 repeats, texts that need quoting, an empty value, every third
// point failed.
std::vector<TResultRow> RunRows(const TStudyIdentity& study, std::int64_t run) {
  const std::int64_t point = study.PointOfRun(run);
  std::vector<TResultRow> rows;
  for (std::int64_t repeat = 1; repeat <= point % 3 + 1; ++repeat) {
    TResultRow row = {point,
                      std::string("4,6"),
                      repeat,
                      0.1 * static_cast<double>(point + repeat),
                      std::string("a \"quoted\", two-line\nstop"),
                      point % 3 == 2 ? TResultValue{std::string("fault")} : TResultValue{},
                      study.SweepId};
    if (study.Replicates > 0) row.insert(row.begin() + 1, study.SpecimenOfRun(run));
    if (repeat == 2) row[3] = std::monostate{};
    rows.push_back(std::move(row));
  }
  return rows;
}

// The table an uninterrupted run writes.
std::string WholeTable(const TStudyIdentity& study) {
  std::ostringstream out;
  auto writer = MakeResultsWriter(study.Format, study.Columns, out);
  writer->Header();
  for (std::int64_t run = 0; run < study.Runs(); ++run)
    for (const TResultRow& row : RunRows(study, run)) writer->Row(row);
  writer->Finish();
  return out.str();
}

void AppendRuns(TPartialResults& results, const TStudyIdentity& study, std::int64_t upTo) {
  while (results.Done() < upTo) ASSERT_TRUE(results.Append(RunRows(study, results.Done())));
}

// A first run of the study that stops after `runs` runs: its table finished (a stop request)
// or dropped as it is (a kill).
void StopAfter(const std::string& table, const TStudyIdentity& study, std::int64_t runs,
               bool finish = false) {
  TPartialResults first(table, study);
  ASSERT_TRUE(first.Open(TPartialResults::TStart::Fresh));
  AppendRuns(first, study, runs);
  if (finish) {
    ASSERT_TRUE(first.Finish());
  }
}

// Resumes the study, which keeps `kept` runs, and runs it to its end: the whole table.
void ResumeToTheEnd(const std::string& table, const TStudyIdentity& study, std::int64_t kept) {
  TPartialResults second(table, study);
  ASSERT_TRUE(second.Open(TPartialResults::TStart::Resume));
  EXPECT_EQ(second.Opened(), TPartialResults::TOpened::Resumed);
  EXPECT_EQ(second.Kept(), kept);
  std::int64_t failed = 0;
  for (std::int64_t run = 0; run < kept; ++run) failed += study.PointOfRun(run) % 3 == 2;
  EXPECT_EQ(second.KeptFailed(), failed);
  AppendRuns(second, study, study.Runs());
  ASSERT_TRUE(second.Finish());
  EXPECT_EQ(ReadFile(table), WholeTable(study));
}

struct TCase {
  const char* Name;
  TResultsFormat Format;
  TShard Shard;
  std::int64_t Replicates;
};
const TCase Cases[] = {
    {"t.csv", TResultsFormat::Csv, {}, 0},
    {"t.jsonl", TResultsFormat::JsonLines, {}, 0},
    {"shard.csv", TResultsFormat::Csv, {1, 3}, 0},
    {"replicates.jsonl", TResultsFormat::JsonLines, {0, 2}, 2},
};

TEST(PartialResults, AWholeRunPublishesTheTableAndRemovesThePartialFiles) {
  for (const TCase& c : Cases) {
    TIoTestDir dir;
    const TStudyIdentity study = Study(c.Format, c.Shard, c.Replicates);
    const std::string table = dir / c.Name;
    TPartialResults results(table, study);
    ASSERT_TRUE(results.Open(TPartialResults::TStart::Fresh));
    EXPECT_EQ(results.Opened(), TPartialResults::TOpened::New);
    AppendRuns(results, study, 2);
    // The partial table is the table so far, as it comes; the table is not there yet.
    EXPECT_TRUE(WholeTable(study).starts_with(ReadFile(table + ".partial"))) << c.Name;
    EXPECT_FALSE(std::filesystem::exists(table));
    AppendRuns(results, study, study.Runs());
    ASSERT_TRUE(results.Finish());
    EXPECT_EQ(ReadFile(table), WholeTable(study)) << c.Name;
    EXPECT_EQ(dir.Listing(), std::string(c.Name) + " ") << c.Name;
  }
}

// The first row of run `run` alone, as the writer writes it: a run cut between two of its rows.
std::string FirstRow(const TStudyIdentity& study, std::int64_t run) {
  std::ostringstream out;
  auto writer = MakeResultsWriter(study.Format, study.Columns, out);
  writer->Row(RunRows(study, run).front());
  return out.str();
}

TEST(PartialResults, AResumeAfterAnyStopGivesTheWholeTable) {
  // How the first run ended: its object dropped after some runs (a kill), with a run cut between
  // its rows, a torn line or a line of garbage after them (a lost machine).
  enum class TTail { None, HalfRun, Torn, Zeros };
  const struct {
    const char* Name;
    std::int64_t Runs;  // appended before the stop, -1: all
    TTail Tail;
    std::int64_t Kept;  // runs the resume keeps, -1: all but the last
  } stops[] = {
      {"killed", 5, TTail::None, 4},
      {"cut between two rows of a run", 5, TTail::HalfRun, 5},
      {"torn line", 5, TTail::Torn, 4},
      {"a line of zeros", 3, TTail::Zeros, 2},
      {"killed before a row", 0, TTail::None, 0},
      {"complete but not published", -1, TTail::None, -1},
  };
  for (const TCase& c : Cases)
    for (const auto& stop : stops) {
      SCOPED_TRACE(std::string(c.Name) + ", " + stop.Name);
      TIoTestDir dir;
      const TStudyIdentity study = Study(c.Format, c.Shard, c.Replicates);
      const std::string table = dir / c.Name;
      const std::int64_t runs = stop.Runs < 0 ? study.Runs() : stop.Runs;
      StopAfter(table, study, runs);
      std::string tail;
      if (stop.Tail == TTail::HalfRun) tail = FirstRow(study, runs);
      if (stop.Tail == TTail::Torn) tail = FirstRow(study, runs).substr(0, 20);
      if (stop.Tail == TTail::Zeros) tail = std::string(40, '\0') + "\r\n";
      std::ofstream(table + ".partial", std::ios::app | std::ios::binary) << tail;
      ResumeToTheEnd(table, study, stop.Kept < 0 ? study.Runs() - 1 : stop.Kept);
      EXPECT_EQ(dir.Listing(), std::string(c.Name) + " ");
    }
}

TEST(PartialResults, AForeignRowEndsWhatIsKept) {
  TIoTestDir dir;
  const TStudyIdentity study = Study(TResultsFormat::Csv);
  const std::string table = dir / "t.csv";
  StopAfter(table, study, 3);
  // Run 3's row with another study's id, then the rows of run 4: nothing from there on is kept.
  std::ostringstream foreign;
  TStudyIdentity other = study;
  other.SweepId = "fedcba9876543210";
  for (const TResultRow& row : RunRows(other, 3)) WriteResultsCsvRow(row, foreign);
  for (const TResultRow& row : RunRows(study, 4)) WriteResultsCsvRow(row, foreign);
  std::ofstream(table + ".partial", std::ios::app | std::ios::binary) << foreign.str();
  ResumeToTheEnd(table, study, 2);
}

TEST(PartialResults, AnotherStudysPartialTableIsRefusedUntouched) {
  const struct {
    const char* Name;
    void (*Change)(TStudyIdentity&);
    const char* Says;
  } others[] = {
      {"shard",
       [](TStudyIdentity& s) {
         s.Shard = {1, 2};
       },
       "its shard is 0/1, this run's 1/2"},
      {"script", [](TStudyIdentity& s) { s.ScriptHash = "t"; }, "its script differs"},
      {"design", [](TStudyIdentity& s) { s.DesignHash = "e"; }, "its design differs"},
      {"version", [](TStudyIdentity& s) { s.Version = "9.9.10"; },
       "its necksim version is 9.9.9, this run's 9.9.10"},
      {"id", [](TStudyIdentity& s) { s.SweepId = "0"; },
       "its sweep id is 0123456789abcdef, this run's 0"},
      {"replicates", [](TStudyIdentity& s) { s.Replicates = 3; },
       "its number of replicates is 0, this run's 3"},
  };
  for (const auto& other : others) {
    SCOPED_TRACE(other.Name);
    TIoTestDir dir;
    const TStudyIdentity study = Study(TResultsFormat::Csv);
    const std::string table = dir / "t.csv";
    WriteFile(table, "the previous table\n");
    StopAfter(table, study, 3);
    const std::string listing = dir.Listing(), partial = ReadFile(table + ".partial"),
                      identity = ReadFile(table + ".partial.json");
    TStudyIdentity changed = study;
    other.Change(changed);
    TPartialResults second(table, changed);
    try {
      second.Open(TPartialResults::TStart::Resume);
      ADD_FAILURE() << "resumed another study's table";
    } catch (const TPartialMismatch& error) {
      EXPECT_TRUE(
          std::string(error.what())
              .starts_with("'" + table + ".partial' belongs to another study: " + other.Says))
          << error.what();
    }
    EXPECT_EQ(dir.Listing(), listing);
    EXPECT_EQ(ReadFile(table + ".partial"), partial);
    EXPECT_EQ(ReadFile(table + ".partial.json"), identity);
    EXPECT_EQ(ReadFile(table), "the previous table\n");
  }
}

TEST(PartialResults, APartialTableWithoutItsIdentityIsRefused) {
  TIoTestDir dir;
  const TStudyIdentity study = Study(TResultsFormat::Csv);
  const std::string table = dir / "t.csv";
  WriteFile(table + ".partial", WholeTable(study));
  TPartialResults results(table, study);
  EXPECT_THROW(results.Open(TPartialResults::TStart::Resume), TPartialMismatch);
  WriteFile(table + ".partial.json", "{\"format\": \"necksim-partial/1\"}");
  EXPECT_THROW(results.Open(TPartialResults::TStart::Resume), TPartialMismatch);
  EXPECT_EQ(ReadFile(table + ".partial"), WholeTable(study));
}

TEST(PartialResults, AStopRequestPublishesTheIncompleteTableAndKeepsThePartialOne) {
  TIoTestDir dir;
  const TStudyIdentity study = Study(TResultsFormat::Csv);
  const std::string table = dir / "t.csv";
  StopAfter(table, study, 3, /*finish=*/true);
  std::ostringstream incomplete;
  WriteResultsCsvIncomplete(3, 20, incomplete);
  const std::string rows = ReadFile(table + ".partial");
  EXPECT_EQ(ReadFile(table), rows + incomplete.str());
  EXPECT_TRUE(WholeTable(study).starts_with(rows));
  ResumeToTheEnd(table, study, 2);
}

TEST(PartialResults, FreshStartsSayWhatTheyFound) {
  TIoTestDir dir;
  const TStudyIdentity study = Study(TResultsFormat::JsonLines);
  const std::string table = dir / "t.jsonl";
  {
    TPartialResults nothing(table, study);
    ASSERT_TRUE(nothing.Open(TPartialResults::TStart::Resume));
    EXPECT_EQ(nothing.Opened(), TPartialResults::TOpened::NothingToResume);
    AppendRuns(nothing, study, 2);
  }
  // Started afresh over another study's partial table: replaced, with the new identity.
  TStudyIdentity other = study;
  other.Shard = {1, 2};
  TPartialResults fresh(table, other);
  ASSERT_TRUE(fresh.Open(TPartialResults::TStart::Fresh));
  EXPECT_EQ(fresh.Opened(), TPartialResults::TOpened::ReplacedEarlier);
  EXPECT_EQ(ReadFile(table + ".partial"), "");
  EXPECT_NE(ReadFile(table + ".partial.json").find("\"index\": 1"), std::string::npos);
}

TEST(PartialResults, TheTableFollowsItsSymlinkAndKeepsItsPermissions) {
  TIoTestDir dir;
  const TStudyIdentity study = Study(TResultsFormat::Csv);
  std::filesystem::create_directory(dir / "data");
  WriteFile(dir / "data/target.csv", "old\n");
  ::chmod((dir / "data/target.csv").c_str(), 0640);
  std::filesystem::create_symlink("data/target.csv", dir / "t.csv");
  TPartialResults results(dir / "t.csv", study);
  ASSERT_TRUE(results.Open(TPartialResults::TStart::Fresh));
  AppendRuns(results, study, study.Runs());
  ASSERT_TRUE(results.Finish());
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "t.csv"));
  EXPECT_EQ(ReadFile(dir / "data/target.csv"), WholeTable(study));
  struct stat status {};
  ASSERT_EQ(::stat((dir / "data/target.csv").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640U);
  EXPECT_EQ(dir.Listing(), "data data/target.csv t.csv ");
}

// A fresh study of CSV rows on t.csv, its first two runs written and the table still its.
class PartialResultsTwoRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(first.Open(TPartialResults::TStart::Fresh));
    AppendRuns(first, study, 2);
  }
  TIoTestDir dir;
  const TStudyIdentity study = Study(TResultsFormat::Csv);
  const std::string table = dir / "t.csv";
  TPartialResults first{table, study};
};

TEST_F(PartialResultsTwoRuns, OneStudyAtATimeWritesATable) {
  EXPECT_EQ(ReadFile(table + ".partial.lock"), std::to_string(::getpid()) + "\n");
  const std::string listing = dir.Listing(), partial = ReadFile(table + ".partial");
  // The same command twice, or a job requeued while the first still runs: refused, either way.
  for (const auto start : {TPartialResults::TStart::Fresh, TPartialResults::TStart::Resume}) {
    TPartialResults second(table, study);
    try {
      second.Open(start);
      ADD_FAILURE() << "a second study wrote the table";
    } catch (const TPartialBusy& error) {
      EXPECT_EQ(std::string(error.what()),
                "'" + table + "' is being written by another study (process " +
                    std::to_string(::getpid()) + "): wait for it to end, or write to another file");
    }
  }
  EXPECT_EQ(dir.Listing(), listing);
  EXPECT_EQ(ReadFile(table + ".partial"), partial);
  AppendRuns(first, study, study.Runs());
  ASSERT_TRUE(first.Finish());
  EXPECT_EQ(ReadFile(table), WholeTable(study));
  EXPECT_EQ(dir.Listing(), "t.csv ");  // the lock file went with the partial files
}

TEST_F(PartialResultsTwoRuns, AStudyWhoseWriteFailedLetsGoOfTheTable) {
  // Files of this process may grow no further (EFBIG instead of SIGXFSZ): the next append fails.
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = before;
  limit.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(table + ".partial"));
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const bool appended = first.Append(RunRows(study, first.Done()));
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, handler);
  ASSERT_FALSE(appended);
  EXPECT_EQ(first.Error(), EFBIG);
  // While the failed study's object lives on, a resume takes the table over.
  ResumeToTheEnd(table, study, 1);
}

TEST(PartialResults, AKilledStudysLockFileIsTakenOver) {
  // A killed study leaves its lock file, unlocked: the next study on the table takes it and
  // removes it when it ends; one refused for another reason leaves it as it was.
  TIoTestDir dir;
  const TStudyIdentity study = Study(TResultsFormat::Csv);
  const std::string table = dir / "t.csv";
  StopAfter(table, study, 3);
  WriteFile(table + ".partial.lock", "4242\n");
  const std::string listing = dir.Listing();
  TStudyIdentity other = study;
  other.ScriptHash = "t";
  TPartialResults refused(table, other);
  EXPECT_THROW(refused.Open(TPartialResults::TStart::Resume), TPartialMismatch);
  EXPECT_EQ(dir.Listing(), listing);
  EXPECT_EQ(ReadFile(table + ".partial.lock"), "4242\n");
  ResumeToTheEnd(table, study, 2);
  EXPECT_EQ(dir.Listing(), "t.csv ");
}

TEST(PartialResults, ADeviceIsWrittenDirectlyAndCannotBeResumed) {
  const TStudyIdentity study = Study(TResultsFormat::Csv);
  TPartialResults results("/dev/null", study);
  ASSERT_TRUE(results.Open(TPartialResults::TStart::Fresh));
  AppendRuns(results, study, study.Runs());
  EXPECT_TRUE(results.Finish());
  EXPECT_FALSE(std::filesystem::exists("/dev/null.partial"));
  TPartialResults resumed("/dev/null", study);
  EXPECT_THROW(resumed.Open(TPartialResults::TStart::Resume), TPartialMismatch);
}

}  // namespace
}  // namespace necksim
