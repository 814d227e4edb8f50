// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/Picture.h"

#include <gtest/gtest.h>

#include "display/Texts.h"

namespace necksim {
namespace {

// Checks that TPicture works as a recorder: each drawing call appends an operation that stores its
// coordinates and the brush colour in force at that moment. Later brush changes must leave the
// recorded operations as they were.
TEST(Picture, KeepsItsSizeAndStartsWithAWhiteBrushAndNoOperations) {
  const TPicture picture(440, 120);
  EXPECT_EQ(picture.Width(), 440);
  EXPECT_EQ(picture.Height(), 120);
  EXPECT_EQ(picture.BrushColor(), clWhite);
  EXPECT_TRUE(picture.Operations().empty());
}

TEST(Picture, RecordsOperationsInDrawingOrderWithTheBrushOfTheirMoment) {
  TPicture picture(440, 120);
  picture.Rectangle(0, 0, 440, 120);
  picture.SetBrush(clSilver);
  EXPECT_EQ(picture.BrushColor(), clSilver);
  picture.Rectangle(20, 46, 420, 80);
  picture.TextOut(25, 47, std::string(Texts::HeterogeneityPrefix));

  const auto& ops = picture.Operations();
  // Four calls leave three operations, because SetBrush changes state without recording anything.
  // Fatal, since the entries are subscripted below.
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].Kind, TDrawKind::Rect);
  // Still white although the current brush is silver by now.
  EXPECT_EQ(ops[0].Brush, clWhite);
  EXPECT_EQ(ops[0].Right, 440);
  EXPECT_EQ(ops[0].Bottom, 120);

  EXPECT_EQ(ops[1].Kind, TDrawKind::Rect);
  EXPECT_EQ(ops[1].Brush, clSilver);
  EXPECT_EQ(ops[1].Left, 20);
  EXPECT_EQ(ops[1].Top, 46);
  EXPECT_EQ(ops[1].Right, 420);
  EXPECT_EQ(ops[1].Bottom, 80);

  EXPECT_EQ(ops[2].Kind, TDrawKind::Text);
  EXPECT_EQ(ops[2].Brush, clSilver);
  EXPECT_EQ(ops[2].X, 25);
  EXPECT_EQ(ops[2].Y, 47);
  EXPECT_EQ(ops[2].Text, Texts::HeterogeneityPrefix);
}

}  // namespace
}  // namespace necksim
