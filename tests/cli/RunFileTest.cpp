// SPDX-License-Identifier: GPL-3.0-or-later
// Named parameters, the parameter list, run files and loading saved states in the batch driver.

#include <gtest/gtest.h>

#include <algorithm>

#include "BatchTestSupport.h"
#include "Version.h"
#include "display/BoardCells.h"
#include "io/ParameterFile.h"

namespace necksim {
namespace {

using nlohmann::json;
using testing_support::ReadWhole;
using testing_support::RunBatchDriver;
using testing_support::TBatchResult;
using testing_support::TScratchDir;

// Appends "--json -" so that the state document goes to standard output, then parses it from
// there. The status check does not abort the test, so after an unexpected exit the parse still
// runs, and on empty output it throws, which also fails the test. Pass expectedStatus for a run
// that is meant to end with an error yet still print its state.
json StateOf(std::vector<std::string> arguments, int expectedStatus = 0) {
  arguments.insert(arguments.end(), {"--json", "-"});
  const TBatchResult result = RunBatchDriver(arguments);
  EXPECT_EQ(result.Status, expectedStatus) << result.Err;
  return json::parse(result.Out);
}

// The value itself holds '=' and ',', so this also proves that the argument is split at the first
// '=' and that the rest is typed verbatim. The state stores the board as rows of columns, hence
// Row before Column in the lookup.
TEST(TNamedSetTest, EveryNameTypesIntoItsCell) {
  for (const TBoardCell& cell : BoardCells) {
    const json state = StateOf({"--set", std::string(cell.Name) + "=x=1,2"});
    EXPECT_EQ(state["board"][cell.Address.Row][cell.Address.Column], "x=1,2") << cell.Name;
  }
}

// Positions in --set are "column,row": 1,5 is RepeatCount and 3,7 is CycleLimit. Comparing the
// presses and charts as well as the board shows that both spellings drive the same calculation,
// not just the same cells.
TEST(TNamedSetTest, NamedAndPositionalGiveTheSameRun) {
  const json named =
      StateOf({"--mode", "rate", "--set", "RepeatCount=2", "--set", "CycleLimit=300", "--press",
               "heterogeneity", "--press", "curve", "--press", "execute"});
  const json positional =
      StateOf({"--mode", "rate", "--set", "1,5=2", "--set", "3,7=300", "--press", "heterogeneity",
               "--press", "curve", "--press", "execute"});
  EXPECT_EQ(named["board"], positional["board"]);
  EXPECT_EQ(named["presses"], positional["presses"]);
  EXPECT_EQ(named["charts"], positional["charts"]);
}

// One rejected --set argument and the text its error line must contain.
struct TBadSet {
  std::string Argument;
  std::string Mentions;
};

class TBadNamedSetTest : public ::testing::TestWithParam<TBadSet> {};

// A name that matches no cell ends with status 2 and nothing on standard output, although "--json
// -" asked for the state there.
TEST_P(TBadNamedSetTest, IsAUsageErrorWithASuggestion) {
  const TBatchResult result = RunBatchDriver({"--set", GetParam().Argument, "--json", "-"});
  EXPECT_EQ(result.Status, 2);
  EXPECT_TRUE(result.Out.empty());
  EXPECT_NE(result.Err.find(GetParam().Mentions), std::string::npos) << result.Err;
  // Exactly one newline means that the whole complaint, suggestion included, fits on one line.
  EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1);
}

// Names are case-sensitive: "loadingrate" and "EPSMAX" differ from real names in case alone and
// are still refused, with the right spelling offered. "CycleLimt" lacks one letter and gets a
// suggestion too, while for "Dmin" just the refusal is checked.
INSTANTIATE_TEST_SUITE_P(Table, TBadNamedSetTest,
                         ::testing::Values(TBadSet{"loadingrate=1", "did you mean 'LoadingRate'"},
                                           TBadSet{"EPSMAX=1", "did you mean 'epsmax'"},
                                           TBadSet{"CycleLimt=1", "did you mean 'CycleLimit'"},
                                           TBadSet{"Dmin=1", "unknown parameter 'Dmin'"}));

TEST(TParameterListTest, TextNamesEveryCell) {
  const TBatchResult result = RunBatchDriver({"--list-parameters"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  // Walks the same table that the driver works from, so a newly added cell is covered without
  // touching this test. The heading gives the position as (column,row), the order that --set
  // accepts.
  for (const TBoardCell& cell : BoardCells) {
    const std::string heading =
        std::string(cell.Name) + "  (" + std::to_string(cell.Address.Column) + "," +
        std::to_string(cell.Address.Row) + ")  " + std::string(cell.Caption);
    EXPECT_NE(result.Out.find(heading), std::string::npos) << heading;
    EXPECT_NE(result.Out.find(std::string(cell.Meaning)), std::string::npos) << cell.Name;
  }
  // The bare option is shorthand for the text format, so the two outputs must match exactly.
  EXPECT_EQ(RunBatchDriver({"--list-parameters=text"}).Out, result.Out);
}

TEST(TParameterListTest, JsonHasTheTable) {
  const TBatchResult result = RunBatchDriver({"--list-parameters=json"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  const json list = json::parse(result.Out);
  // Must be fatal: the lookups below use fixed positions, and indexing a const json array past its
  // end is undefined behaviour.
  ASSERT_EQ(list["parameters"].size(), BoardCells.size());
  // Positions 3 and 4 pin the order of the table, so inserting a cell before LoadingRate means
  // updating these indices. A missing upper bound is written as null, not left out. Bounds are
  // numbers, but a default is the text that would be typed into the cell, hence "40" in quotes
  // against 200.
  const json& rate = list["parameters"][4];
  EXPECT_EQ(rate["name"], "LoadingRate");
  EXPECT_EQ(rate["column"], 1);
  EXPECT_EQ(rate["row"], 3);
  EXPECT_EQ(rate["unit"], "1/s");
  EXPECT_EQ(rate["reader"], "real");
  EXPECT_EQ(rate["min"], 0);
  EXPECT_TRUE(rate["max"].is_null());
  const json& count = list["parameters"][3];
  EXPECT_EQ(count["name"], "SectionCount");
  EXPECT_EQ(count["default"], "40");
  EXPECT_EQ(count["max"], 200);
}

// The listing cannot be combined with other options, whether they come after it or before it, and
// a format other than text or json is refused. In each case nothing may be printed to standard
// output, so a script never receives half a listing.
TEST(TParameterListTest, StandsAlone) {
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"--list-parameters", "--press", "execute"},
                                             {"--json", "-", "--list-parameters=json"},
                                             {"--list-parameters=xml"}}) {
    const TBatchResult result = RunBatchDriver(arguments);
    EXPECT_EQ(result.Status, 2) << arguments[0];
    EXPECT_TRUE(result.Out.empty());
  }
}

// No button is pressed here: saving a run file needs the board and the mode, not a calculation.
TEST(TRunFileTest, SavedRunFileIsReadableAndComplete) {
  TScratchDir dir;
  const std::string path = dir / "run.json";
  const TBatchResult result =
      RunBatchDriver({"--mode", "temperature", "--set", "LoadingRate=2.5", "--save-run", path});
  ASSERT_EQ(result.Status, 0) << result.Err;
  const std::string text = ReadWhole(path);
  const json run = json::parse(text);
  EXPECT_EQ(run["format"], "necksim-run/1");
  EXPECT_EQ(run["necksim_version"], NECKSIM_VERSION);  // which version wrote it
  EXPECT_EQ(run["mode"], "temperature");
  EXPECT_EQ(run["decimal_separator"], ".");
  // The file holds the full board, not just what was changed. LoadingRate comes from the option,
  // while CurveTemperature was not mentioned on the command line and is written all the same.
  ASSERT_EQ(run["parameters"].size(), BoardCells.size());
  EXPECT_EQ(run["parameters"]["LoadingRate"], "2.5");
  EXPECT_EQ(run["parameters"]["CurveTemperature"], "300");
  // One parameter a line, for a text editor.
  EXPECT_NE(text.find("\n    \"LoadingRate\": \"2.5\",\n"), std::string::npos) << text;
}

// The file names its cells and the options give positions: RepeatCount is 1,5, CycleLimit is 3,7
// and LoadingRate is 1,3. The mode stands before the presses on both sides, because options act in
// the order they are given.
TEST(TRunFileTest, LoadEqualsTheEquivalentSetOptions) {
  TScratchDir dir;
  const std::string run = dir.File("run.json", R"({
    "format": "necksim-run/1",
    "mode": "rate",
    "parameters": {"RepeatCount": "2", "CycleLimit": "200", "LoadingRate": "1.5"}
  })");
  const std::vector<std::string> presses{"--press", "heterogeneity", "--press",
                                         "curve",   "--press",       "execute"};
  std::vector<std::string> loaded{"--load", run};
  loaded.insert(loaded.end(), presses.begin(), presses.end());
  std::vector<std::string> set{"--set", "1,5=2",   "--set",  "3,7=200",
                               "--set", "1,3=1.5", "--mode", "rate"};
  set.insert(set.end(), presses.begin(), presses.end());
  json a = StateOf(loaded), b = StateOf(set);
  for (const char* field : {"board", "mode", "presses", "charts", "labels", "notice_board",
                            "specimen_picture", "profile", "relaxation"})
    EXPECT_EQ(a[field], b[field]) << field;
}

// Loading replaces everything set so far. The 7 in cell 1,1, the caption in 2,2 and the mea mode
// all precede --load and must vanish, leaving the default board with just Amax (cell 1,9) changed
// to 10. The file has no "mode" field, so the mode falls back to -1, which stands for none.
TEST(TRunFileTest, LoadStartsFromTheDefaultsAndTheModeFromNone) {
  TScratchDir dir;
  const std::string run = dir.File("run.json", R"({"format": "necksim-run/1",
                                                   "parameters": {"Amax": "10"}})");
  const json state =
      StateOf({"--mode", "mea", "--set", "1,1=7", "--set", "2,2=caption", "--load", run});
  const json defaults = StateOf({"--set", "1,9=10"});
  EXPECT_EQ(state["board"], defaults["board"]);
  EXPECT_EQ(state["mode"], -1);
}

// Options after --load override the file: Amax goes from 10 to 20 and the mode from mea to rate,
// whose number in the state is 0. Together with the previous test this fixes the rule that the
// last one wins.
TEST(TRunFileTest, AtItsPlaceAmongTheOptions) {
  TScratchDir dir;
  const std::string run = dir.File("run.json", R"({"format": "necksim-run/1", "mode": "mea",
                                                   "parameters": {"Amax": "10"}})");
  const json state = StateOf({"--load", run, "--set", "Amax=20", "--mode", "rate"});
  EXPECT_EQ(state["board"][9][1], "20");
  EXPECT_EQ(state["mode"], 0);
}

// A value is rewritten only if its cell reads a real number and the text is a valid number under
// the file's own separator. So "1.5" becomes "1,5", and " 2.25 " becomes " 2,25 " with its blanks
// kept. "1e-3" has no separator to replace.
TEST(TRunFileTest, RealsAreConvertedToTheProgramsSeparator) {
  TScratchDir dir;
  const std::string run = dir.File("run.json", R"({"format": "necksim-run/1",
    "decimal_separator": ".",
    "parameters": {"LoadingRate": "1.5", "Amin": "1e-3", "MeasureStep": "0,5", "YoungModulus": "x.y",
                   "epsmax": "1.5", "RateMultiplier": " 2.25 "}})");
  const json state = StateOf({"--decimal-separator", ",", "--load", run});
  EXPECT_EQ(state["board"][3][1], "1,5");
  EXPECT_EQ(state["board"][9][2], "1e-3");
  EXPECT_EQ(state["board"][5][2], "0,5");  // not a number with '.': typed as it is
  EXPECT_EQ(state["board"][5][3], "x.y");  // no number at all
  EXPECT_EQ(state["board"][9][3], "1.5");  // an integer cell: typed as it is
  EXPECT_EQ(state["board"][3][2], " 2,25 ");
  // The same file under its own separator is typed unchanged.
  EXPECT_EQ(StateOf({"--decimal-separator", ".", "--load", run})["board"][3][1], "1.5");
}

// Both runs use the comma, so "0,7" must come back untouched. The Shift value contains quotes and
// ends in a backslash, characters that JSON has to escape on saving and restore on loading. Mode
// mea is number 2 in the state.
TEST(TRunFileTest, SaveRunThenLoadGivesTheSameBoardAndMode) {
  TScratchDir dir;
  const std::string path = dir / "run.json";
  const json original = StateOf({"--decimal-separator", ",", "--mode", "mea", "--set", "Ampl=0,7",
                                 "--set", "Shift=\"quoted\\\"", "--save-run", path});
  const json loaded = StateOf({"--decimal-separator", ",", "--load", path});
  EXPECT_EQ(loaded["board"], original["board"]);
  EXPECT_EQ(loaded["mode"], 2);
}

// The --json output of one run can serve as the --load input of another. Cell 4,11 is the last one
// of the 12 by 5 board, so both ends of the grid take part.
TEST(TStateLoadTest, BoardIsByteIdenticalToTheSavedBoard) {
  TScratchDir dir;
  const std::string saved = dir / "state.json";
  // Caption cells, odd texts, the comma separator and a long run's points in the file; the run
  // ends with an error (the loading rate is empty).
  const std::vector<std::string> arguments{"--decimal-separator",
                                           ",",
                                           "--set",
                                           "2,0=Заголовок",
                                           "--set",
                                           "3,1= 12 ",
                                           "--set",
                                           "1,3=",
                                           "--set",
                                           "4,11=\t\\",
                                           "--mode",
                                           "temperature",
                                           "--press",
                                           "heterogeneity",
                                           "--press",
                                           "curve",
                                           "--press",
                                           "execute",
                                           "--json",
                                           saved};
  // Status 1 means that a press failed during the run, unlike status 2 for bad usage or a bad
  // file. The state is still written, which is what makes it available for loading.
  ASSERT_EQ(RunBatchDriver(arguments).Status, 1);
  const json original = json::parse(ReadWhole(saved));
  const json loaded = StateOf({"--decimal-separator", ",", "--load", saved});
  // Comparing the dumps checks the serialised text of every cell, including blanks, the tab and
  // the Cyrillic caption.
  EXPECT_EQ(loaded["board"].dump(), original["board"].dump());
  EXPECT_EQ(loaded["mode"], 1);
  EXPECT_TRUE(loaded["presses"].empty());  // loading runs nothing
}

// Name becomes the suffix of the test's name, so it has to be unique and made of letters and
// digits, as GoogleTest requires. Content is written to disk as it stands.
struct TBadFile {
  std::string Name;
  std::string Content;
  std::string Mentions;
};

class TBadFileTest : public ::testing::TestWithParam<TBadFile> {};

// The bad file comes last, after a valid one and a press. The absent state file shows that every
// --load is checked before the first action, so a late mistake cannot leave results behind. The
// message must name bad.json, since two files are in play.
TEST_P(TBadFileTest, OneLineAndExitTwoBeforeAnythingRuns) {
  TScratchDir dir;
  const std::string good = dir.File("good.json", R"({"format": "necksim-run/1"})");
  const std::string bad = dir.File("bad.json", GetParam().Content);
  const std::string out = dir / "state.json";
  const TBatchResult result =
      RunBatchDriver({"--load", good, "--press", "heterogeneity", "--load", bad, "--json", out});
  EXPECT_EQ(result.Status, 2);
  EXPECT_NE(result.Err.find(GetParam().Mentions), std::string::npos) << result.Err;
  EXPECT_NE(result.Err.find("bad.json"), std::string::npos) << result.Err;
  EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The value alone is MaxRunFileSize characters long, so the text around it pushes the file over
// the limit. The JSON is well formed, which leaves the size as the reason for the refusal.
std::string HugeRunFile() {
  std::string text = R"({"format": "necksim-run/1", "parameters": {"Krut": ")";
  text.append(MaxRunFileSize, '1');
  return text + "\"}}";
}

// The cases go from broken syntax, through the format field and the contents of a run file, to
// saved states. A run file gives its mode by name, so the number 0 is refused there, whereas a
// state holds a number such as -1. In InvalidUtf8 the byte C3 opens a two-byte sequence, but 28 is
// not a continuation byte.
INSTANTIATE_TEST_SUITE_P(
    Table, TBadFileTest,
    ::testing::Values(
        TBadFile{"NotJson", "LoadingRate = 1.1\n", "not valid JSON (parse error at line 1"},
        TBadFile{"Truncated", R"({"format": "necksim-run/1", "parameters": {)", "not valid JSON"},
        TBadFile{"Empty", "", "not valid JSON"},
        TBadFile{"TopLevelArray", R"(["necksim-run/1"])", "the top level is not an object"},
        TBadFile{"NoFormat", R"({"parameters": {}})", "no \"format\" field"},
        TBadFile{"WrongFormat", R"({"format": "necksim-run/2"})",
                 "unknown format \"necksim-run/2\""},
        TBadFile{"UnknownName", R"({"format": "necksim-run/1", "parameters": {"Vo": "1"}})",
                 "unknown parameter 'Vo'"},
        TBadFile{"NonStringValue",
                 R"({"format": "necksim-run/1", "parameters": {"LoadingRate": 1.1}})",
                 "parameter 'LoadingRate' must be a text in quotes, e.g. \"1.1\""},
        TBadFile{"UnknownField", R"({"format": "necksim-run/1", "mdoe": "rate"})",
                 "unknown field 'mdoe'"},
        TBadFile{"UnknownMode", R"({"format": "necksim-run/1", "mode": 0})", "unknown mode 0"},
        TBadFile{"BadSeparator", R"({"format": "necksim-run/1", "decimal_separator": ";"})",
                 "\"decimal_separator\" must be"},
        TBadFile{"InvalidUtf8",
                 "{\"format\": \"necksim-run/1\", \"parameters\": "
                 "{\"Krut\": \"\xC3\x28\"}}",
                 "ill-formed UTF-8"},
        TBadFile{"HugeFile", HugeRunFile(), "a run file is at most 1 MiB"},
        TBadFile{"StateWithoutBoard", R"({"format": "necksim-state/1", "mode": -1,
                                          "decimal_separator": "."})",
                 "no \"board\" field"},
        TBadFile{"StateWithShortBoard",
                 R"({"format": "necksim-state/1", "mode": -1, "decimal_separator": ".",
                     "board": [["a"]]})",
                 "\"board\" must be 12 rows of 5 texts"}),
    [](const ::testing::TestParamInfo<TBadFile>& item) { return item.param.Name; });

// A cell may hold a NUL (a run file's "\u0000"): the conversion error quotes the whole text,
// the NUL escaped on the terminal and written as \u0000 in the state.
TEST(TRunFileTest, ANulInACellReachesTheErrorWhole) {
  TScratchDir dir;
  const std::string run = dir.File(
      "nul.json", R"({"format": "necksim-run/1", "parameters": {"LoadingRate": "1\u00001"}})");
  const TBatchResult result = RunBatchDriver({"--load", run, "--press", "heterogeneity", "--press",
                                              "curve", "--press", "execute", "--json", "-"});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Err,
            "necksim: execute: '1\\x001' is not a valid floating point value. (cell 1,3 "
            "LoadingRate)\n");
  // Index 2 is the execute press, the third one. The expected text is joined from pieces because a
  // single literal converted to std::string would end at the NUL. The state carries the bare
  // message, without the program prefix and the cell reference that the terminal line adds.
  EXPECT_EQ(json::parse(result.Out)["presses"][2]["error"],
            std::string("'1") + '\0' + "1' is not a valid floating point value.");
}

// A plain test that shares the suite's name but not its fixture, so GetParam is not available
// here. A folder given as the file is refused with the same status 2.
TEST(TBadFileTest, MissingFileAndFolder) {
  TScratchDir dir;
  EXPECT_EQ(RunBatchDriver({"--load", dir / "none.json"}).Err,
            "necksim: '" + (dir / "none.json") + "': no such file\n");
  EXPECT_EQ(RunBatchDriver({"--load", dir.Path.string()}).Status, 2);
}

// The folder "missing" does not exist, so the run file could not be created. The driver must
// notice this up front: the path for the state is fine, yet no state may be written.
TEST(TSaveRunTest, PathIsCheckedBeforeTheRun) {
  TScratchDir dir;
  const TBatchResult result = RunBatchDriver({"--press", "heterogeneity", "--save-run",
                                              dir / "missing/run.json", "--json", dir / "s.json"});
  EXPECT_EQ(result.Status, 2);
  EXPECT_NE(result.Err.find("cannot write"), std::string::npos) << result.Err;
  EXPECT_FALSE(std::filesystem::exists(dir / "s.json"));
}

}  // namespace
}  // namespace necksim
