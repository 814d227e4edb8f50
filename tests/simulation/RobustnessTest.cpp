// SPDX-License-Identifier: GPL-3.0-or-later
// Boards full of what a person can type, pressed through the three commands in every mode: no
// crash, no hang, no sanitizer report, every failure one of the system's own messages, and no
// board text ever changed by a command.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <string>

#include "platform/CommandError.h"
#include "simulation/Commands.h"
#include "simulation/Program.h"

namespace necksim {
namespace {

// Ends a run after a budget of cycles, as Esc does in the window.
class TCycleBudget final : public TRepaintHost {
 public:
  void Repaint(const TProgress&) override { ++Cycles; }
  bool StopRequested() override { return Cycles >= 300; }
  int Cycles = 0;
};

const std::array<const char*, 46> Texts = {
    "0",    "1",    "-1",    "2",      "5",       "40",         "150",         "199",
    "200",  "201",  "1000",  "1999",   "2000",    "2001",       "-7",          "$28",
    "0x1F", "-$10", "1e3",   "1.5",    "1,5",     "",           " ",           "abc",
    "40 ",  " 40",  "1e308", "1e4000", "1e5000",  "-1e-300",    "0.0001",      "3000",
    "0.01", "300",  "0.2",   "15",     "1e9",     "2147483647", "-2147483648", "99999999999",
    "0.5",  "-0.2", "1.1",   "10000",  "0.00001", "9e307"};

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsSystemMessage(const std::string& text) {
  static const std::string fixed[] = {
      "Floating point division by zero.",    "Floating point overflow.",
      "Invalid floating point operation.",   "Division by zero.",
      "List index out of bounds (14)",       MessageBoxText(Messages::TooManySections),
      MessageBoxText(Messages::CurveTooLong)};
  for (const std::string& message : fixed)
    if (text == message) return true;
  // "'<cell text>' is not a valid integer value." and its real twin.
  return text.size() > 1 && text.front() == '\'' &&
         (EndsWith(text, "' is not a valid integer value.") ||
          EndsWith(text, "' is not a valid floating point value."));
}

std::array<std::string, 60> Snapshot(const TBoard& board) {
  std::array<std::string, 60> cells;
  for (int row = 0; row < BoardRows; ++row)
    for (int column = 0; column < BoardColumns; ++column)
      cells[row * 5 + column] = board.Cell(column, row);
  return cells;
}

TEST(TRobustnessTest, RandomBoardsThroughEveryCommandAndMode) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::size_t> pick(0, Texts.size() - 1);
  // Half the boards keep most defaults, so that many runs get deep into their cycles.
  std::bernoulli_distribution keepSome(0.6), keepMost(0.92);
  int failures = 0, runs = 0;
  for (int board = 0; board < 1500; ++board) {
    auto& keepDefault = board % 2 == 0 ? keepSome : keepMost;
    auto program = std::make_unique<TProgram>();
    program->Board.SetDecimalSeparator(board % 5 == 0 ? ',' : '.');
    FormActivate(*program);
    for (int row = 1; row < BoardRows; row += 2)
      for (int column = 1; column <= 4; ++column)
        if (!keepDefault(random)) program->Board.SetCell(column, row, Texts[pick(random)]);
    for (TMode mode : AllModes) {
      program->Mode = mode;
      for (TCommand command : {TCommand::Heterogeneity, TCommand::Curve, TCommand::Execute}) {
        const auto before = Snapshot(program->Board);
        TCycleBudget budget;
        const auto error = Press(*program, command, budget);
        ASSERT_EQ(Snapshot(program->Board), before) << "board " << board;
        if (error) {
          ++failures;
          ASSERT_TRUE(IsSystemMessage(*error)) << "board " << board << ": " << *error;
        }
        runs += command == TCommand::Execute && !error;
      }
    }
    // The stores never exceed their capacities.
    ASSERT_LE(program->Profile.SectionCount, MaxSections);
    ASSERT_LE(program->Curve.CurveLength, MaxCurveLength);
  }
  // The boards reach both ends: commands that fail and runs that complete.
  EXPECT_GT(failures, 1000);
  EXPECT_GT(runs, 300);
}

}  // namespace
}  // namespace necksim
