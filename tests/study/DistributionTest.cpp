// SPDX-License-Identifier: GPL-3.0-or-later
// The distribution texts of a design and their inverse distribution functions, on values with
// known answers.
#include "study/Distribution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace necksim {
namespace {

// Feeds distribution texts to ParseDistribution and checks either the exception it throws or what
// the parsed TDistribution returns. Quantile maps a u from the half-open unit interval [0,1) to a
// value, while ChoiceIndex maps the same u to a position in Choices. Values inside the interval
// are compared with closed-form results, and its two ends are probed separately because rounding
// can push a value past a bound there. The tests share no state.
TEST(Distribution, RefusesBadTextsWithOneLine) {
  const struct {
    const char* Text;
    const char* Says;
  } cases[] = {
      {"gauss(0,1)", "unknown distribution 'gauss'"},
      {"uniform(80,10)", "needs a < b, not a = 80 and b = 10"},
      {"uniform(5,5)", "needs a < b"},
      {"uniform(1)", "takes two bounds"},
      {"uniform(1,x)", "'x' is not a finite number"},
      {"uniform(0,inf)", "'inf' is not a finite number"},
      {"uniform(0,1", "expected uniform(a,b)"},
      {"loguniform(0,10)", "needs bounds above 0"},
      {"loguniform(-1,10)", "needs bounds above 0"},
      {"normal(0,0)", "standard deviation above 0"},
      {"normal(0,1,2)", "normal takes mu,sd or mu,sd,low,high"},
      {"normal(0,1,3,2)", "truncation low < high"},
      {"normal(0,1,40,50)", "almost none of the normal's mass"},
      {"choice(1;;2)", "an empty choice"},
      {"choice()", "an empty choice"},
  };
  for (const auto& c : cases) {
    try {
      ParseDistribution(c.Text);
      // Reached only if no exception came. ADD_FAILURE does not return, so the remaining texts are
      // still tried.
      ADD_FAILURE() << c.Text << " was accepted";
    } catch (const std::invalid_argument& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.Says), std::string::npos) << c.Text << ": " << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

TEST(Distribution, QuantilesHaveTheirKnownValues) {
  const struct {
    const char* Text;
    double U, Expected;
  } cases[] = {
      {"uniform(10,80)", 0.0, 10},
      {"uniform(10,80)", 0.25, 27.5},
      {"loguniform(1e-4,1e-2)", 0.5, 1e-3},  // the geometric middle
      {"loguniform(2,32)", 0.75, 16},
      {"normal(5,2)", 0.5, 5},
      {"normal(5,2)", 0.975, 5 + 2 * 1.959963984540054},
      {"normal(0,1)", 0.15865525393145707, -1},            // Phi(-1)
      {"normal(3,1,3,inf)", 0.5, 3 + 0.6744897501960817},  // the half-normal's median
      {"normal(0,1,-1,1)", 0.5, 0},
  };
  // The tolerance is absolute near 0 and relative for large values: 1e-12 for an expected 0,
  // 2.85e-11 for 27.5. By hand, uniform(10,80) at 0.25 is 10 + 0.25 * 70 = 27.5, and
  // loguniform(2,32) at 0.75 is 2 * 16^0.75 = 16.
  for (const auto& c : cases)
    EXPECT_NEAR(ParseDistribution(c.Text).Quantile(c.U), c.Expected,
                1e-12 * (1 + std::fabs(c.Expected)))
        << c.Text << " at " << c.U;
}

TEST(Distribution, StaysInsideItsBoundsAtTheEdgesOfTheUnitInterval) {
  // The largest double below 1, so the last u that a half-open unit interval can supply.
  const double below1 = std::nextafter(1.0, 0.0);
  const TDistribution uniform = ParseDistribution("uniform(0.1,0.3)");
  // Strictly less: a + u * (b - a) can round up to b itself for such a u, and the upper bound must
  // stay excluded.
  EXPECT_LT(uniform.Quantile(below1), 0.3);
  const TDistribution truncated = ParseDistribution("normal(0,1,-0.5,2)");
  for (double u : {0.0, 1e-300, 0.5, below1}) {
    EXPECT_GE(truncated.Quantile(u), -0.5);
    EXPECT_LE(truncated.Quantile(u), 2.0);
  }
  // Without truncation the exact quantile at 0 is minus infinity, so a finite result shows that
  // the tail is cut off somewhere.
  const TDistribution normal = ParseDistribution("normal(0,1)");
  EXPECT_TRUE(std::isfinite(normal.Quantile(0.0)));
  EXPECT_TRUE(std::isfinite(normal.Quantile(below1)));
}

TEST(Distribution, ChoiceSplitsTheUnitIntervalEqually) {
  const TDistribution choice = ParseDistribution("choice(0,5;0,7;x)");
  ASSERT_EQ(choice.Choices, (std::vector<std::string>{"0,5", "0,7", "x"}));
  EXPECT_EQ(choice.ChoiceIndex(0.0), 0U);
  EXPECT_EQ(choice.ChoiceIndex(0.3333), 0U);
  // Three choices split the interval at 1/3 and 2/3: 0.3333 * 3 = 0.9999 still falls in the first,
  // 0.3334 * 3 = 1.0002 in the second.
  EXPECT_EQ(choice.ChoiceIndex(0.3334), 1U);
  EXPECT_EQ(choice.ChoiceIndex(std::nextafter(1.0, 0.0)), 2U);
}

}  // namespace
}  // namespace necksim
