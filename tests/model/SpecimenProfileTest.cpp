// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "SpecimenFixture.h"
#include "display/Texts.h"

namespace necksim::testing {
namespace {

using SpecimenProfileTest = TSpecimenTest;

// Half of a whole number of micrometres, halves to the even neighbour.
int HalfEven(int deviation) {
  // Works for zero and positive values only, which is what deviations are. An odd value lies
  // between half and half + 1, and the even one of the two is taken: 5 gives 2, 7 gives 3 and then
  // 4.
  const int half = deviation / 2;
  return deviation % 2 == 0 || half % 2 == 0 ? half : half + 1;
}

// The deviations of the first press after start with the default board.
const std::vector<int> FirstDeviations = {23, 34, 46, 32, 39, 38, 26, 23, 19, 24, 21, 13, 33, 9,
                                          31, 26, 27, 14, 17, 6,  12, 12, 18, 26, 19, 19, 24, 23,
                                          18, 33, 21, 22, 29, 16, 21, 11, 0,  11, 20, 28};

// The caption is built from the same text constants as the program uses, so the tests pin the
// number and the order of the parts, not the wording.
std::string DiameterText(const std::string& digits) {
  return std::string(Texts::DiameterPrefix) + digits + std::string(Texts::DiameterUnit);
}
std::string HeterogeneityText(const std::string& digits) {
  return std::string(Texts::HeterogeneityPrefix) + digits + std::string(Texts::HeterogeneityUnit);
}

// ---------------------------------------------------------------------------------------------
// Successful presses

TEST_F(SpecimenProfileTest, FirstPressWithTheDefaultBoard) {
  // Section numbers are 1-based while FirstDeviations is 0-based: the 46 at index 2 is section 3,
  // and the 0 at index 36 is section 37.
  ASSERT_EQ(Press(), std::nullopt);
  EXPECT_EQ(Profile.SectionCount, 40);
  EXPECT_EQ(Profile.MinDiameter, 5);
  EXPECT_EQ(Profile.Heterogeneity, 46);
  EXPECT_EQ(Profile.ThickestSection, 3);
  EXPECT_EQ(Profile.ThinnestSection, 37);
  EXPECT_EQ(Deviations(40), FirstDeviations);
  // Entries above the count were never written in this new profile and still hold zero.
  for (int k = 41; k <= MaxSections; ++k) EXPECT_EQ(Profile.Deviation[k], 0) << k;

  // N - 1 draws.
  TRandomSource shadow;
  // A second source with the same starting state replays the draws. Equal states after 39 of them
  // show that the press took exactly that many for 40 sections.
  for (int i = 0; i < 39; ++i) shadow.Draw();
  EXPECT_EQ(Random.State, shadow.State);
}

TEST_F(SpecimenProfileTest, FirstPressDrawsTheSpecimen) {
  ASSERT_EQ(Press(), std::nullopt);
  const auto& ops = Ops();
  // One clearing rectangle, 40 bars in the top row, 40 in the bottom row, five outline parts and
  // two captions. The fixed indexes below rely on this order: 1 to 40, 41 to 80, 81 to 85, then 86
  // and 87. The assertion also keeps them within the list.
  ASSERT_EQ(ops.size(), 1u + 40 + 40 + 5 + 2);

  EXPECT_EQ(ops[0].Kind, TDrawKind::Rect);
  EXPECT_EQ(ops[0].Brush, clWhite);
  EXPECT_EQ(RectOf(ops[0]), (TRect{0, 0, 440, 120}));

  // Top row in section order, one pixel per 2 micrometres, standing on y 46.
  for (int k = 1; k <= 40; ++k) {
    const TDrawOp& op = ops[static_cast<std::size_t>(k)];
    // Section 1 has deviation 23, so its half is 11.5 and rounds to 12; its bar is (20, 34, 30,
    // 46).
    const int h = HalfEven(FirstDeviations[static_cast<std::size_t>(k - 1)]);
    EXPECT_EQ(op.Brush, clWhite) << k;
    EXPECT_EQ(RectOf(op), (TRect{20 + (k - 1) * 10, 46 - h, 20 + k * 10, 46})) << k;
  }

  // Bottom row, the same heights largest first, hanging from y 80.
  std::vector<int> heights;
  for (int k = 1; k <= 40; ++k) {
    const TDrawOp& op = ops[static_cast<std::size_t>(40 + k)];
    EXPECT_EQ(op.Brush, clWhite) << k;
    EXPECT_EQ(op.Left, 20 + (k - 1) * 10) << k;
    EXPECT_EQ(op.Right, 20 + k * 10) << k;
    EXPECT_EQ(op.Top, 80) << k;
    heights.push_back(op.Bottom - 80);
  }
  // The largest deviations 46, 39, 38, 34, 33, 33, 32 and 31 halve to these values. Both 33 and 31
  // end at 16, one rounded down and the other up.
  EXPECT_EQ(std::vector<int>(heights.begin(), heights.begin() + 8),
            (std::vector<int>{23, 20, 19, 17, 16, 16, 16, 16}));
  EXPECT_EQ(std::vector<int>(heights.end() - 4, heights.end()), (std::vector<int>{6, 4, 3, 0}));
  // Rounding first and sorting afterwards gives the same row as sorting the deviations first,
  // because HalfEven never decreases as its argument grows.
  std::vector<int> sorted;
  for (int d : FirstDeviations) sorted.push_back(HalfEven(d));
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  EXPECT_EQ(heights, sorted);

  // Grips and gauge part: w = 10, R = 420.
  const TRect outline[] = {
      {0, 0, 10, 120}, {10, 5, 20, 115}, {20, 46, 420, 80}, {420, 5, 430, 115}, {430, 0, 440, 119}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(ops[81 + i].Kind, TDrawKind::Rect) << i;
    EXPECT_EQ(ops[81 + i].Brush, clSilver) << i;
    EXPECT_EQ(RectOf(ops[81 + i]), outline[i]) << i;
  }

  EXPECT_EQ(ops[86].Kind, TDrawKind::Text);
  EXPECT_EQ(ops[86].Brush, clSilver);
  EXPECT_EQ(ops[86].X, 25);
  EXPECT_EQ(ops[86].Y, 64);
  EXPECT_EQ(ops[86].Text, DiameterText("5"));
  EXPECT_EQ(ops[87].Kind, TDrawKind::Text);
  EXPECT_EQ(ops[87].Brush, clSilver);
  EXPECT_EQ(ops[87].X, 25);
  EXPECT_EQ(ops[87].Y, 47);
  EXPECT_EQ(ops[87].Text, HeterogeneityText("46"));
}

// Both presses share one random source, so the second continues after the first 39 draws and
// yields other deviations. The picture's operation list grows as well: the second drawing starts
// at index 88 with its own clearing rectangle.
TEST_F(SpecimenProfileTest, SecondPressContinuesTheRandomSequence) {
  ASSERT_EQ(Press(), std::nullopt);
  ASSERT_EQ(Press(), std::nullopt);
  EXPECT_EQ(Profile.ThickestSection, 4);
  EXPECT_EQ(Profile.ThinnestSection, 36);
  EXPECT_EQ(Deviations(5), (std::vector<int>{26, 33, 39, 46, 43}));
  // The second drawing follows the first one.
  EXPECT_EQ(Ops().size(), 2u * 88);
  EXPECT_EQ(RectOf(Ops()[88]), (TRect{0, 0, 440, 120}));
}

TEST_F(SpecimenProfileTest, HexadecimalSectionCountWorksLikeDecimal) {
  // The dollar sign marks hexadecimal: $28 is 2 * 16 + 8 = 40, so the whole result must match the
  // default board.
  Board.SetCell(4, 1, "$28");
  ASSERT_EQ(Press(), std::nullopt);
  EXPECT_EQ(Profile.SectionCount, 40);
  EXPECT_EQ(Deviations(40), FirstDeviations);
}

// Zero heterogeneity is a valid input, not a fault. The bars are still drawn, but with no height:
// top and bottom edges meet at 46 in the upper row and at 80 in the lower one.
TEST_F(SpecimenProfileTest, ZeroHeterogeneityGivesFlatBars) {
  Board.SetCell(2, 1, "0");
  ASSERT_EQ(Press(), std::nullopt);
  EXPECT_EQ(Deviations(40), std::vector<int>(40, 0));
  for (std::size_t i = 1; i <= 40; ++i) EXPECT_EQ(Ops()[i].Top, 46) << i;
  for (std::size_t i = 41; i <= 80; ++i) EXPECT_EQ(Ops()[i].Bottom, 80) << i;
  EXPECT_EQ(Ops().back().Text, HeterogeneityText("0"));
}

TEST_F(SpecimenProfileTest, EntriesAboveAShorterCountKeepTheirValues) {
  ASSERT_EQ(Press(), std::nullopt);
  const TSpecimenProfile first = Profile;
  Board.SetCell(4, 1, "10");
  ASSERT_EQ(Press(), std::nullopt);
  EXPECT_EQ(Profile.SectionCount, 10);
  EXPECT_NE(Deviations(10), FirstDeviations);
  // A shorter press rewrites only entries 1 to 10. The rest are left over from the 40-section
  // press, so code that reads Deviation must stop at SectionCount.
  for (int k = 11; k <= MaxSections; ++k) EXPECT_EQ(Profile.Deviation[k], first.Deviation[k]) << k;
}

TEST_F(SpecimenProfileTest, OddDeviationsGiveEvenHalfHeights) {
  EXPECT_EQ(HalfEven(1), 0);
  EXPECT_EQ(HalfEven(3), 2);
  EXPECT_EQ(HalfEven(5), 2);
  EXPECT_EQ(HalfEven(7), 4);
  // dR = 47 makes the thickest section 47; look for a press that also has a 45.
  SetBoard("5", "47", "200");
  // Whether 45 turns up depends on the draws, so several presses are tried. The sequence starts
  // from a fixed state, which makes the outcome the same on every run.
  for (int press = 0; press < 20; ++press) {
    ASSERT_EQ(Press(), std::nullopt);
    // A press with 200 sections appends 408 operations. Counting back that many from the end finds
    // its clearing rectangle, and one further is the bar of section 1.
    const std::size_t first = Ops().size() - (2 * 200 + 8) + 1;  // top row of this press
    int found45 = 0;
    for (int k = 1; k <= 200; ++k) {
      const int d = Profile.Deviation[k];
      const int height = 46 - Ops()[first + static_cast<std::size_t>(k - 1)].Top;
      // 22.5 goes down to 22 and 23.5 goes up to 24. Checking both rules out rounding that always
      // goes the same way.
      if (d == 45) {
        EXPECT_EQ(height, 22) << "section " << k;
      }
      if (d == 47) {
        EXPECT_EQ(height, 24) << "section " << k;
      }
      found45 += d == 45;
    }
    // The thickest section gets the full heterogeneity exactly, so every press supplies the 47
    // case.
    EXPECT_EQ(Profile.Deviation[Profile.ThickestSection], 47);
    if (found45 > 0) return;
  }
  FAIL() << "no press with a deviation of 45";
}

// ---------------------------------------------------------------------------------------------
// Geometry for other counts and picture widths

struct TGeometryCase {
  // The height stays 120 in all cases. The bar width is the whole part of (Width - 40) / Sections,
  // and Right is 20 + Sections * BarWidth.
  int Width;
  int Sections;
  int BarWidth;
  int Right;  // R, where the gauge part ends
};

std::ostream& operator<<(std::ostream& out, const TGeometryCase& c) {
  return out << "W " << c.Width << ", N " << c.Sections;
}

// Does not derive from TSpecimenTest, because that fixture's picture is fixed at 440 pixels wide.
class SpecimenGeometry : public ::testing::TestWithParam<TGeometryCase> {};

TEST_P(SpecimenGeometry, BarWidthAndGaugeEndFollowWidthAndCount) {
  const TGeometryCase& c = GetParam();
  TBoard board;
  board.SetDecimalSeparator('.');
  board.FillDefaults();
  board.SetCell(4, 1, std::to_string(c.Sections));
  TRandomSource random;
  TSpecimenProfile profile;
  TPicture picture(c.Width, 120);
  {
    // Clears floating-point flags left by earlier code, which the press would otherwise report as
    // its own fault. Press() does the same.
    TFaultScope scope;
    ASSERT_NO_THROW(MakeSpecimenProfile(board, random, profile, picture));
  }
  const auto& ops = picture.Operations();
  const std::size_t n = static_cast<std::size_t>(c.Sections);
  ASSERT_EQ(ops.size(), 1 + 2 * n + 5 + 2);
  EXPECT_EQ(RectOf(ops[0]), (TRect{0, 0, c.Width, 120}));
  EXPECT_EQ(ops[1].Left, 20);
  EXPECT_EQ(ops[1].Right, 20 + c.BarWidth);
  // The last bars of the two rows, at n and 2 * n, must both end where the gauge part does.
  EXPECT_EQ(ops[n].Right, c.Right);
  EXPECT_EQ(ops[2 * n].Right, c.Right);
  // Index of the first outline rectangle. Only the gauge part and the two right-hand grip parts
  // depend on R, so the two on the left are not repeated here.
  const std::size_t silver = 1 + 2 * n;
  EXPECT_EQ(RectOf(ops[silver + 2]), (TRect{20, 46, c.Right, 80}));
  EXPECT_EQ(RectOf(ops[silver + 3]), (TRect{c.Right, 5, c.Right + 10, 115}));
  EXPECT_EQ(RectOf(ops[silver + 4]), (TRect{c.Right + 10, 0, c.Right + 20, 119}));
}

// With 150 sections, 400 / 150 = 2.67 is cut to 2, so R is 20 + 300 = 320 and not 420. The
// leftover pixels stay empty to the right of the grip instead of being spread over the bars.
INSTANTIATE_TEST_SUITE_P(
    SpecimenProfile, SpecimenGeometry,
    ::testing::Values(TGeometryCase{440, 40, 10, 420}, TGeometryCase{440, 150, 2, 320},
                      TGeometryCase{440, 200, 2, 420}, TGeometryCase{440, 3, 133, 419},
                      TGeometryCase{440, 2, 200, 420}, TGeometryCase{500, 40, 11, 460}));

// Whatever the board, a completed press keeps the profile's invariants and draws what it stored.
TEST_F(SpecimenProfileTest, InvariantsHoldForManyBoards) {
  // Pairs of section count and heterogeneity. 2 is the smallest count that completes and 200 the
  // largest. With heterogeneity 1 every bar is flat, since 0.5 rounds to 0; with 1000 the tallest
  // bar has its top at 46 - 500 = -454, so coordinates are expected unclipped.
  const int boards[][2] = {{2, 46}, {3, 10}, {17, 81}, {200, 46}, {120, 1}, {64, 1000}, {199, 95}};
  for (const auto& [sections, heterogeneity] : boards) {
    SetBoard("5", std::to_string(heterogeneity), std::to_string(sections));
    for (int press = 0; press < 3; ++press) {
      const std::uint32_t stateBefore = Random.State;
      ASSERT_EQ(Press(), std::nullopt);
      SCOPED_TRACE("N " + std::to_string(sections) + ", dR " + std::to_string(heterogeneity));
      TRandomSource shadow;
      // The source has already advanced through earlier presses, so the replay must start from the
      // state saved just before this one.
      shadow.State = stateBefore;
      for (int i = 1; i < sections; ++i) shadow.Draw();
      EXPECT_EQ(Random.State, shadow.State);
      for (int k = 1; k <= sections; ++k) {
        EXPECT_GE(Profile.Deviation[k], 0) << k;
        EXPECT_LE(Profile.Deviation[k], heterogeneity) << k;
      }
      // The extremes are hit exactly, not merely approached, and all the other sections lie
      // between them.
      EXPECT_EQ(Profile.Deviation[Profile.ThinnestSection], 0);
      EXPECT_EQ(Profile.Deviation[Profile.ThickestSection], heterogeneity);
      const std::size_t n = static_cast<std::size_t>(sections);
      // Operations of earlier presses and boards stay in the list, so this press is located from
      // the end: 2 * n + 8 operations back, then past the clearing rectangle.
      const std::size_t top = Ops().size() - (2 * n + 8) + 1;
      std::vector<int> halves;
      for (int k = 1; k <= sections; ++k) {
        halves.push_back(HalfEven(Profile.Deviation[k]));
        EXPECT_EQ(46 - Ops()[top + static_cast<std::size_t>(k - 1)].Top, halves.back()) << k;
      }
      std::sort(halves.begin(), halves.end(), std::greater<>());
      for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(Ops()[top + n + k].Bottom - 80, halves[k]) << k;
      EXPECT_EQ(Ops().back().Text, HeterogeneityText(std::to_string(heterogeneity)));
    }
  }
}

}  // namespace
}  // namespace necksim::testing
