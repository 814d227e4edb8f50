// SPDX-License-Identifier: GPL-3.0-or-later
// The run-file and state reader under hostile input: a table of files an attacker or an unlucky
// user could hand it, then mutants of saved files from a fixed seed. Every input either loads or
// is refused with a TFileError of one bounded line that names the file; nothing else escapes, and
// the sanitizer build sees no memory fault.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "display/BoardCells.h"
#include "io/JsonCapture.h"
#include "io/ParameterFile.h"
#include "io/RunFileWriter.h"
#include "io/StateWriter.h"
#include "simulation/Actions.h"
#include "simulation/Commands.h"
#include "simulation/Program.h"
#include "support/Mutant.h"

namespace necksim {
namespace {

using nlohmann::json;

constexpr const char* FileName = "hostile.json";
// The file name, the problem and at most two quoted values of MaxQuotedBytes: far below this.
constexpr std::size_t MaxMessageBytes = 800;

// Loads `text` as a file: "" when it loads (its cells then typed into a program), else the
// message, checked to be one line without NUL that names the file.
std::string LoadOrMessage(const std::string& text) {
  try {
    const TParameterFile file = ParseParameterText(text, FileName);
    TProgram program;
    ApplyParameterFile(program, file);
    return "";
  } catch (const TFileError& error) {
    const std::string message = error.what();
    EXPECT_TRUE(
        std::none_of(message.begin(), message.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        << "a control character in: " << message.substr(0, 300);
    EXPECT_LE(message.size(), MaxMessageBytes) << message.substr(0, 300);
    EXPECT_EQ(message.rfind(std::string("'") + FileName + "': ", 0), 0u) << message.substr(0, 300);
    return message.empty() ? "<empty message>" : message;
  }
}

std::string Nested(std::size_t levels, const std::string& inner = "") {
  return std::string(levels, '[') + inner + std::string(levels, ']');
}

std::string State(const std::string& mode, const std::string& extra = "") {
  std::string board = "[";
  for (int row = 0; row < 12; ++row) board += std::string(row ? "," : "") + R"(["","","","",""])";
  return R"({"format": "necksim-state/1", "decimal_separator": ".", "mode": )" + mode +
         R"(, "board": )" + board + "]" + extra + "}";
}

std::string Run(const std::string& fields) {
  return R"({"format": "necksim-run/1")" + fields + "}";
}

std::string PressAction(const std::string& interrupt) {
  return State("-1", R"(, "actions": [{"op": "press", "command": "heterogeneity", "interrupt": )" +
                         interrupt + "}]");
}

struct THostileFile {
  const char* Name;
  std::string Text;
  std::string Mentions;  // in the message; empty: the file loads
};

class THostileFileTest : public ::testing::TestWithParam<THostileFile> {};

TEST_P(THostileFileTest, LoadsOrIsRefusedInOneBoundedLine) {
  const std::string message = LoadOrMessage(GetParam().Text);
  if (GetParam().Mentions.empty())
    EXPECT_EQ(message, "");
  else
    EXPECT_NE(message.find(GetParam().Mentions), std::string::npos) << message.substr(0, 300);
}

const std::string TooDeep = "nested deeper than 64 levels";
const std::string BadMode = "\"mode\" must be -1, 0, 1 or 2";
const std::string Digits(1000000, '7');
const std::string LongText(100000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Table, THostileFileTest,
    ::testing::Values(
        // Nesting: in a kept field, in one streamed past, at the limit and one past it.
        THostileFile{"DeepFormat", R"({"format": )" + Nested(100000) + "}", TooDeep},
        THostileFile{"DeepRunMode", Run(R"(, "mode": )" + Nested(70000)), TooDeep},
        THostileFile{"DeepStateMode", State(Nested(50000)), TooDeep},
        THostileFile{"DeepParameter", Run(R"(, "parameters": {"Amax": )" + Nested(60000) + "}"),
                     TooDeep},
        THostileFile{"DeepIgnoredField", State("-1", R"(, "charts": )" + Nested(100000)), TooDeep},
        THostileFile{"DeepObjects",
                     State(
                         "-1", R"(, "charts": )" +
                                   [] {
                                     std::string text;
                                     for (int i = 0; i < 100000; ++i) text += R"({"a":)";
                                     return text + "1" + std::string(100000, '}');
                                   }()),
                     TooDeep},
        THostileFile{"AtTheDepthLimit", State("-1", R"(, "charts": )" + Nested(63)), ""},
        THostileFile{"OnePastTheDepthLimit", State("-1", R"(, "charts": )" + Nested(64)), TooDeep},
        THostileFile{"UnclosedNesting", R"({"format": )" + std::string(100000, '['), TooDeep},
        // Integers beyond every width, checked before narrowing.
        THostileFile{"ModeTwoToThe32", State("4294967296"), BadMode},
        THostileFile{"ModeTwoToThe32LessOne", State("4294967295"), BadMode},
        THostileFile{"ModeTwoToThe64LessOne", State("18446744073709551615"), BadMode},
        THostileFile{"ModeLowestInt64", State("-9223372036854775808"), BadMode},
        THostileFile{"ModeAsReal", State("1.0"), BadMode},
        THostileFile{"ModeThree", State("3"), BadMode}, THostileFile{"ModeTwo", State("2"), ""},
        THostileFile{"SetColumnTwoToThe64LessOne",
                     State("-1", R"(, "actions": [{"op": "set", "column": 18446744073709551615,
                                                   "row": 1, "text": "1"}])"),
                     "\"column\" must be an integer from 0 to 4"},
        THostileFile{"SetRowTwoToThe32",
                     State("-1", R"(, "actions": [{"op": "set", "column": 1, "row": 4294967296,
                                                   "text": "1"}])"),
                     "\"row\" must be an integer from 0 to 11"},
        THostileFile{"InterruptRepeatTwoToThe32",
                     PressAction(R"({"repeat": 4294967297, "cycle": 1})"),
                     "\"repeat\" must be an integer from 1 to 2147483647"},
        THostileFile{"InterruptCycleTwoToThe63", PressAction(R"({"repeat": 1,
                                                                  "cycle": 9223372036854775808})"),
                     "\"cycle\" must be an integer from 0 to 2147483647"},
        // NUL: kept in a cell's text, escaped in a message.
        THostileFile{"NulInValue", Run(R"(, "parameters": {"LoadingRate": "1\u00001"})"), ""},
        THostileFile{"NulInKey", Run(R"(, "parameters": {"Load\u0000x": "1"})"),
                     "unknown parameter 'Load\\x00x' ("},
        THostileFile{"NulInField", Run(R"(, "mo\u0000de": "rate")"), "unknown field 'mo\\x00de' ("},
        THostileFile{"NulInMode", Run(R"(, "mode": "ra\u0000te")"), "unknown mode \"ra\\u0000te\""},
        THostileFile{"NulInOp", State("-1", R"(, "actions": [{"op": "se\u0000t"}])"),
                     "unknown op 'se\\x00t' ("},
        // Values of megabytes: quoted in part, with their length.
        THostileFile{"HugeNumberInIgnoredField", State("-1", R"(, "charts": )" + Digits),
                     "(1000000 characters)"},
        THostileFile{"HugeNumberAsMode", State(Digits), "(1000000 characters)"},
        THostileFile{"LongUnknownKey", Run(R"(, ")" + LongText + R"(": 1)"), "(100000 characters)"},
        THostileFile{"LongUnknownParameter", Run(R"(, "parameters": {")" + LongText + R"(": "1"})"),
                     "(100000 characters)"},
        THostileFile{"LongFormat", R"({"format": ")" + LongText + R"("})", "(100002 characters)"},
        THostileFile{"LongRunMode", Run(R"(, "mode": ")" + LongText + R"(")"),
                     "(100002 characters)"},
        THostileFile{"LongOp", State("-1", R"(, "actions": [{"op": ")" + LongText + R"("}])"),
                     "(100000 characters)"},
        THostileFile{"LongCommand",
                     State("-1", R"(, "actions": [{"op": "press", "command": ")" + LongText +
                                     R"(", "interrupt": null}])"),
                     "(100000 characters)"},
        THostileFile{"LongBadString", R"({"format": ")" + LongText + R"(\q"})", "characters)"},
        THostileFile{"NumberAsParameter", Run(R"(, "parameters": {"Amax": )" + Digits + "}"),
                     "(1000000 characters)"},
        THostileFile{"ArrayAsParameter", Run(R"(, "parameters": {"Amax": [1, [2]]})"),
                     "must be a text in quotes, not an array"},
        THostileFile{"ObjectAsFormat", R"({"format": {"a": [1]}})", "unknown format an object"},
        // Bytes that are not text.
        THostileFile{"InvalidUtf8Key", Run(", \"parameters\": {\"\xFF\": \"1\"}"),
                     "ill-formed UTF-8"},
        THostileFile{"ControlInFileText", Run(", \"mode\": \"\x1B[2J\""), "not valid JSON"},
        THostileFile{"OnlyNul", std::string(1, '\0'), "not valid JSON"},
        THostileFile{"TopLevelString", "\"necksim-run/1\"", "the top level is not an object"}),
    [](const ::testing::TestParamInfo<THostileFile>& item) { return item.param.Name; });

// What a state writer and a run-file writer put out after a short run with actions of every kind;
// the chart series, which the reader streams past unread, are left out of the state so that the
// mutants change what is read.
std::vector<std::string> SavedFiles() {
  TProgram program;
  FormActivate(program);
  SelectMode(program, TMode::RateSeries);
  TypeCell(program, Cells::RepeatCount.Column, Cells::RepeatCount.Row, "2");
  TypeCell(program, Cells::CycleLimit.Column, Cells::CycleLimit.Row, "20");
  MoveBoardRow(program, 2, 5);
  MoveBoardRow(program, 5, 2);
  Press(program, TCommand::Heterogeneity);
  Press(program, TCommand::Curve);
  Press(program, TCommand::Execute);
  std::ostringstream state, run;
  WriteStateJson(program, state, {"2026-01-01T00:00:00Z", std::nullopt});
  json document = json::parse(state.str());
  for (const char* unread : {"charts", "relaxation", "specimen_picture", "profile"})
    document.erase(unread);
  WriteRunFile(program.Board, program.Mode, run);
  return {document.dump(1), run.str()};
}

TEST(TReaderMutationTest, EveryMutantOfASavedFileLoadsOrIsRefusedInOneLine) {
  constexpr int MutantsPerFile = 3000;
  std::mt19937_64 random(20260101);
  const std::vector<std::string> saved = SavedFiles();
  for (const std::string& file : saved) ASSERT_EQ(LoadOrMessage(file), "") << file.substr(0, 200);
  int loaded = 0, refused = 0;
  for (const std::string& file : saved) {
    for (int i = 0; i < MutantsPerFile; ++i) {
      const std::string mutant = support::Mutant(file, random);
      try {
        (LoadOrMessage(mutant).empty() ? loaded : refused) += 1;
      } catch (const std::exception& error) {
        ADD_FAILURE() << "mutant " << i << ": " << typeid(error).name() << ": " << error.what();
      }
    }
  }
  // Both outcomes occur: the mutants reach past the parser into the reader's own checks.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

TEST(THostileFileTest, ANulInACellsTextIsKept) {
  const TParameterFile file = ParseParameterText(
      R"({"format": "necksim-run/1", "parameters": {"LoadingRate": "1\u00001"}})", FileName);
  ASSERT_EQ(file.Cells.size(), 1u);
  EXPECT_EQ(file.Cells[0].Text, std::string("1\0"
                                            "1",
                                            3));
}

TEST(TReaderMutationTest, DismantleFreesEveryKeptValue) {
  std::istringstream in(R"({"a": [[1, {"b": [2, [], {}]}], 3], "c": {"d": {"e": [4]}}, "f": 5})");
  TCapturedObject object = CaptureTopLevel(in, [](const std::string&) { return true; });
  ASSERT_EQ(object.Fields.size(), 3u);
  Dismantle(object);
  EXPECT_TRUE(object.Fields.empty());
  EXPECT_EQ(object.Keys.size(), 3u);
}

}  // namespace
}  // namespace necksim
