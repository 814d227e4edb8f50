// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "SpecimenFixture.h"

namespace necksim::testing {
namespace {

// Compares field by field, so a failure names the field that differs. Deviation is compared as a
// whole container, including entries above SectionCount, so a stray write past the active sections
// shows up too.
void ExpectSameProfile(const TSpecimenProfile& actual, const TSpecimenProfile& expected) {
  EXPECT_EQ(actual.SectionCount, expected.SectionCount);
  EXPECT_EQ(actual.MinDiameter, expected.MinDiameter);
  EXPECT_EQ(actual.Heterogeneity, expected.Heterogeneity);
  EXPECT_EQ(actual.ThickestSection, expected.ThickestSection);
  EXPECT_EQ(actual.ThinnestSection, expected.ThinnestSection);
  EXPECT_EQ(actual.Deviation, expected.Deviation);
}

// ---------------------------------------------------------------------------------------------
// Failures

class SpecimenProfileFailure : public TSpecimenTest {
 protected:
  // An earlier press with values that differ from the defaults in every stored field.
  void SetUp() override {
    // 7, 30 and 20 differ from the default cells 5, 46 and 40, so afterwards each stored field
    // shows whether it came from this press or from the failing one.
    SetBoard("7", "30", "20");
    ASSERT_EQ(Press(), std::nullopt);
    Before = Profile;
    StateBefore = Random.State;
    OpsBefore = Ops().size();
    // Only the board goes back to the defaults. Profile, Random and Picture keep the state of the
    // earlier press, and each test then spoils a single cell.
    Board.FillDefaults();
  }

  TSpecimenProfile Before;
  std::uint32_t StateBefore = 0;
  std::size_t OpsBefore = 0;
};

// A count of 0 passes the range check, so all three inputs are stored before the bar width is
// computed. The message is the one for real division, not the integer one. Deviations, extremes
// and random state still belong to the earlier press because the failure comes before any draw.
TEST_F(SpecimenProfileFailure, ZeroSectionsFailInTheBarWidth) {
  Board.SetCell(4, 1, "0");
  EXPECT_EQ(Press(), std::string(Messages::DivisionByZero));
  EXPECT_EQ(Profile.SectionCount, 0);
  EXPECT_EQ(Profile.MinDiameter, 5);
  EXPECT_EQ(Profile.Heterogeneity, 46);
  EXPECT_EQ(Profile.Deviation, Before.Deviation);
  EXPECT_EQ(Profile.ThickestSection, Before.ThickestSection);
  EXPECT_EQ(Profile.ThinnestSection, Before.ThinnestSection);
  EXPECT_EQ(Random.State, StateBefore);
  ExpectOnlyCleared(OpsBefore);
}

// One section takes N - 1 = 0 draws and is both the thickest and the thinnest, so there is no
// spread between the two. The press then reports Invalid, the fault that 0 / 0 raises, instead of
// DivisionByZero. Unlike with zero sections, the two extremes have already been overwritten here.
TEST_F(SpecimenProfileFailure, OneSectionFailsInTheNormalisation) {
  Board.SetCell(4, 1, "1");
  EXPECT_EQ(Press(), std::string(Messages::Invalid));
  EXPECT_EQ(Profile.SectionCount, 1);
  EXPECT_EQ(Profile.MinDiameter, 5);
  EXPECT_EQ(Profile.Heterogeneity, 46);
  EXPECT_EQ(Profile.ThickestSection, 1);
  EXPECT_EQ(Profile.ThinnestSection, 1);
  EXPECT_EQ(Profile.Deviation, Before.Deviation);
  EXPECT_EQ(Random.State, StateBefore);  // no value drawn
  ExpectOnlyCleared(OpsBefore);
}

class SpecimenCountRefused : public SpecimenProfileFailure,
                             public ::testing::WithParamInterface<const char*> {};

// Diameter and heterogeneity must also keep 7 and 30, although their cells hold the valid defaults
// 5 and 46. A refused count therefore stores nothing, whereas a count cell that does not convert
// leaves the first two values stored.
TEST_P(SpecimenCountRefused, LeavesTheWholeProfileUnchanged) {
  Board.SetCell(4, 1, GetParam());
  EXPECT_EQ(Press(), std::string(Messages::TooManySections));
  ExpectSameProfile(Profile, Before);
  EXPECT_EQ(Random.State, StateBefore);
  ExpectOnlyCleared(OpsBefore);
}

// -1 and 201 lie just outside the accepted 0 to 200. The other two are the limits of a 32-bit
// integer: they still convert, so they must fail with the count message and not as bad numbers.
INSTANTIATE_TEST_SUITE_P(SpecimenProfile, SpecimenCountRefused,
                         ::testing::Values("-1", "201", "-2147483648", "2147483647"));

struct TBadCellCase {
  int Column;
  const char* Text;
};

// Lets GoogleTest print the case readably. The quotes make an empty text or a trailing blank
// visible.
std::ostream& operator<<(std::ostream& out, const TBadCellCase& c) {
  return out << "(" << c.Column << ",1) = \"" << c.Text << '"';
}

class SpecimenBadCell : public SpecimenProfileFailure,
                        public ::testing::WithParamInterface<TBadCellCase> {};

// The cells are read in the order (1,1), (2,1), (4,1), each stored as soon as it converts.
TEST_P(SpecimenBadCell, StopsAtTheCellWithTheCellsBeforeItStored) {
  const TBadCellCase& c = GetParam();
  Board.SetCell(c.Column, 1, c.Text);
  EXPECT_EQ(Press(), FormatMessage(Messages::NotAnInteger, c.Text));
  // Start from the earlier profile and apply only the cells before the bad one. For column 4 that
  // gives 5, 46 and the old count 20; for column 1 nothing changes.
  TSpecimenProfile expected = Before;
  if (c.Column > 1) expected.MinDiameter = 5;
  if (c.Column > 2) expected.Heterogeneity = 46;
  ExpectSameProfile(Profile, expected);
  EXPECT_EQ(Random.State, StateBefore);
  ExpectOnlyCleared(OpsBefore);
}

INSTANTIATE_TEST_SUITE_P(SpecimenProfile, SpecimenBadCell,
                         ::testing::Values(TBadCellCase{1, ""}, TBadCellCase{1, "x"},
                                           TBadCellCase{1, "40 "}, TBadCellCase{1, "1e3"},
                                           TBadCellCase{2, ""}, TBadCellCase{2, "x"},
                                           TBadCellCase{2, "40 "}, TBadCellCase{2, "1e3"},
                                           TBadCellCase{4, ""}, TBadCellCase{4, "x"},
                                           TBadCellCase{4, "40 "}, TBadCellCase{4, "1e3"},
                                           TBadCellCase{4, "40.5"}));

}  // namespace
}  // namespace necksim::testing
