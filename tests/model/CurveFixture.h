// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The relaxation-curve command on a default board (decimal point), with short names for the
// cells it reads and for the points of Chart1.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "display/Board.h"
#include "display/Chart.h"
#include "display/ChartTables.h"
#include "model/RelaxationCurve.h"
#include "platform/Arithmetic.h"
#include "platform/CommandError.h"

namespace necksim::testing {

struct TCell {
  int Column;
  int Row;
};

// The ten cells in the order the command reads them.
namespace CurveCell {
inline constexpr TCell T{4, 7};
inline constexpr TCell EpsMax{3, 9};
inline constexpr TCell EpsMin{4, 9};
inline constexpr TCell Amax{1, 9};
inline constexpr TCell H{4, 5};
inline constexpr TCell Amin{2, 9};
inline constexpr TCell Ampl{1, 11};
inline constexpr TCell Shift{4, 11};
inline constexpr TCell Position{3, 11};
inline constexpr TCell Krut{2, 11};
}  // namespace CurveCell

using TTable = std::array<double, MaxCurveLength + 1>;

class TCurveTest : public ::testing::Test {
 protected:
  TCurveTest() : Chart1(ChartStyles()[0]) {
    Board.SetDecimalSeparator('.');
    Board.FillDefaults();
  }

  void Set(TCell cell, const std::string& text) { Board.SetCell(cell.Column, cell.Row, text); }

  // One press of the curve button; the error text, if any.
  std::optional<std::string> Press() {
    TFaultScope scope;
    try {
      BuildRelaxationCurve(Board, Curve, Chart1);
    } catch (const TCommandError& error) {
      return std::string(error.what());
    }
    return std::nullopt;
  }

  const TSeries& Series(int index) const { return Chart1.Series(index); }
  // The point of series `index` at strain `eps` (the passes add eps = 1, 2, ... in order).
  double Y(int index, int eps) const { return Series(index).At(eps - 1).Y; }

  TBoard Board;
  TRelaxationCurve Curve;
  TChart Chart1;
};

}  // namespace necksim::testing
