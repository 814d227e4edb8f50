// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The heterogeneity command on a default board (decimal point) with a fresh random source and a
// 440 x 120 picture, and a short way to compare drawn rectangles.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "display/Board.h"
#include "display/Picture.h"
#include "model/RandomSource.h"
#include "model/SpecimenProfile.h"
#include "platform/Arithmetic.h"
#include "platform/CommandError.h"

namespace necksim::testing {

struct TRect {
  int Left, Top, Right, Bottom;
  bool operator==(const TRect&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TRect& r) {
  return out << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

inline TRect RectOf(const TDrawOp& op) {
  return {op.Left, op.Top, op.Right, op.Bottom};
}

class TSpecimenTest : public ::testing::Test {
 protected:
  TSpecimenTest() {
    Board.SetDecimalSeparator('.');
    Board.FillDefaults();
  }

  // One press of the heterogeneity button; the error text, if any.
  std::optional<std::string> Press() {
    TFaultScope scope;
    try {
      MakeSpecimenProfile(Board, Random, Profile, Picture);
    } catch (const TCommandError& error) {
      return std::string(error.what());
    }
    return std::nullopt;
  }

  void SetBoard(const std::string& diameter, const std::string& heterogeneity,
                const std::string& sections) {
    Board.SetCell(1, 1, diameter);
    Board.SetCell(2, 1, heterogeneity);
    Board.SetCell(4, 1, sections);
  }

  std::vector<int> Deviations(int count) const {
    return {Profile.Deviation.begin() + 1, Profile.Deviation.begin() + 1 + count};
  }

  const std::vector<TDrawOp>& Ops() const { return Picture.Operations(); }

  // A failed press drew the white clearing rectangle and nothing else.
  void ExpectOnlyCleared(std::size_t opsBefore) const {
    ASSERT_EQ(Ops().size(), opsBefore + 1);
    EXPECT_EQ(Ops().back().Kind, TDrawKind::Rect);
    EXPECT_EQ(Ops().back().Brush, clWhite);
    EXPECT_EQ(RectOf(Ops().back()), (TRect{0, 0, Picture.Width(), Picture.Height()}));
  }

  TBoard Board;
  TRandomSource Random;
  TSpecimenProfile Profile;
  TPicture Picture{440, 120};
};

}  // namespace necksim::testing
