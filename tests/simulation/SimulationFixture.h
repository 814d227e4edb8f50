// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program with the default board (decimal point '.'), and short ways to edit cells, press
// buttons and read the charts.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "simulation/Commands.h"
#include "simulation/Program.h"

namespace necksim::testing {

class TSimulationTest : public ::testing::Test {
 protected:
  TSimulationTest() : Program(std::make_unique<TProgram>()) {
    Program->Board.SetDecimalSeparator('.');
    FormActivate(*Program);
  }

  void Set(int column, int row, const std::string& text) {
    Program->Board.SetCell(column, row, text);
  }

  std::optional<std::string> Press(TCommand command) { return necksim::Press(*Program, command); }

  // Heterogeneity and curve, both expected to succeed.
  void PrepareStores() {
    ASSERT_EQ(Press(TCommand::Heterogeneity), std::nullopt);
    ASSERT_EQ(Press(TCommand::Curve), std::nullopt);
  }

  std::optional<std::string> Execute() { return Press(TCommand::Execute); }

  const TRunRecord& LastRun() const {
    const auto& run = Program->Presses.back().Run;
    if (!run) throw std::logic_error("the last press has no run record");
    return *run;
  }

  const TSeries& Series(int chart, int index) const {
    return Program->Charts[chart - 1].Series(index);
  }

  std::unique_ptr<TProgram> Program;
};

}  // namespace necksim::testing
