// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search of the curve's matched-rate pass: for a value W1, the smallest i in 1..n at which
// W1 - W2(i) > 0 fails (W2(i) at least W1, or either of them NaN), or -1 when there is none.
// W2 does not depend on W1, so its running maxima are formed once and every search walks them
// from where the previous one ended (galloping), instead of scanning i from 1.

#include <cstdint>
#include <vector>

#include "platform/Arithmetic.h"

namespace necksim {

class TMatchedRateSearch {
 public:
  // w2[0] is unused; w2[1..n] are the values in the order of i.
  explicit TMatchedRateSearch(const std::vector<Real>& w2);

  // The same i as the scan for (i = 1; i <= n; ++i) if (!(w1 - w2[i] > 0)) return i; return -1;
  // it reads no status flag and raises none.
  std::int32_t FirstNotBelow(double w1);

 private:
  // The i at which the running maximum of W2(1..i) grows, in increasing order of i and value;
  // only the i before the first NaN.
  std::vector<std::int32_t> Index;
  std::vector<Real> Value;
  std::int32_t FirstNaN;  // n + 1 when there is none
  std::int32_t Count;     // n
  std::size_t Last = 0;   // where the previous search ended in Index
};

}  // namespace necksim
