// SPDX-License-Identifier: GPL-3.0-or-later
// A conversion error names the board cell whose text it was reading; other errors name none.

#include <set>
#include <string>

#include "SimulationFixture.h"
#include "display/BoardCells.h"

namespace necksim::testing {
namespace {

using TErrorCellTest = TSimulationTest;

bool IsConversionError(const std::string& text) {
  return text.rfind("'x' is not a valid ", 0) == 0;
}

TEST_F(TErrorCellTest, EveryCellACommandReadsIsNamedWhenItsTextFails) {
  // Each value cell in turn holds "x"; the first press that reads it must name it. The measuring
  // mode reads the probe's cells as well; a short run reaches the stop tests' cells.
  std::set<std::string> named;
  for (const TBoardCell& cell : BoardCells) {
    SCOPED_TRACE(std::string(cell.Name));
    auto program = std::make_unique<TProgram>();
    program->Board.SetDecimalSeparator('.');
    FormActivate(*program);
    program->Mode = TMode::Measure;
    program->Board.SetCell(Cells::CycleLimit.Column, Cells::CycleLimit.Row, "300");
    program->Board.SetCell(cell.Address.Column, cell.Address.Row, "x");
    for (TCommand command : {TCommand::Heterogeneity, TCommand::Curve, TCommand::Execute}) {
      const auto error = necksim::Press(*program, command);
      const TPressRecord& press = program->Presses.back();
      if (error && IsConversionError(*error)) {
        ASSERT_TRUE(press.ErrorCell.has_value()) << *error;
        EXPECT_EQ(*press.ErrorCell, cell.Address);
        named.insert(std::string(cell.Name));
        break;
      }
      EXPECT_EQ(press.ErrorCell, std::nullopt) << error.value_or("no error");
    }
  }
  // Every cell but the few a default run never reaches through its lazy reads.
  EXPECT_GE(named.size(), 20u);
}

TEST_F(TErrorCellTest, ARealBeyondTheDoubleRangeNamesItsCell) {
  Set(Cells::LoadingRate.Column, Cells::LoadingRate.Row, "1e400");
  PrepareStores();
  EXPECT_EQ(Execute(), "Floating point overflow.");
  EXPECT_EQ(Program->Presses.back().ErrorCell, Cells::LoadingRate);
}

TEST_F(TErrorCellTest, AnArithmeticFaultNamesNoCell) {
  Set(Cells::LoadingRate.Column, Cells::LoadingRate.Row, "0");
  PrepareStores();
  EXPECT_EQ(Execute(), "Floating point division by zero.");
  EXPECT_EQ(Program->Presses.back().ErrorCell, std::nullopt);
}

}  // namespace
}  // namespace necksim::testing
