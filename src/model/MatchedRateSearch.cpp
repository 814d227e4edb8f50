// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MatchedRateSearch.h"

#include <algorithm>
#include <cmath>

namespace necksim {

// Where neither side is NaN, w1 - w2 > 0 holds exactly when w1 > w2: the difference of two
// distinct extended values is never rounded to 0 (gradual underflow), an infinite side gives an
// infinite difference of the same sign, and two equal infinities give NaN, as w1 > w2 gives
// false. So the first i that stops the scan is the first i before the first NaN whose W2 reaches
// w1, which is where the running maximum first reaches it; failing that, the first NaN. All
// comparisons below are between non-NaN values, so none raises the invalid flag.
TMatchedRateSearch::TMatchedRateSearch(const std::vector<Real>& w2)
    : Count(static_cast<std::int32_t>(w2.size()) - 1) {
  FirstNaN = Count + 1;
  for (std::int32_t i = 1; i <= Count; ++i) {
    const Real value = w2[static_cast<std::size_t>(i)];
    if (std::isnan(value)) {
      FirstNaN = i;
      break;
    }
    if (Value.empty() || std::isgreater(value, Value.back())) {
      Index.push_back(i);
      Value.push_back(value);
    }
  }
}

std::int32_t TMatchedRateSearch::FirstNotBelow(double w1) {
  if (Count < 1) return -1;
  if (std::isnan(w1)) return 1;
  const Real v = w1;
  const std::size_t n = Value.size();
  // The first k with Value[k] >= v, or n; Value increases strictly.
  std::size_t lo, hi;  // Value[lo - 1] < v (or lo = 0), Value[hi] >= v (or hi = n)
  if (n == 0) {
    lo = hi = 0;
  } else if (std::isgreaterequal(Value[Last], v)) {
    hi = Last;
    std::size_t step = 1;
    while (hi >= step && std::isgreaterequal(Value[hi - step], v)) {
      hi -= step;
      step *= 2;
    }
    lo = hi >= step ? hi - step + 1 : 0;
  } else {
    lo = Last + 1;
    std::size_t step = 1;
    while (lo + step - 1 < n && std::isless(Value[lo + step - 1], v)) {
      lo += step;
      step *= 2;
    }
    hi = std::min(lo + step - 1, n);
  }
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (std::isless(Value[mid], v))
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < n) {
    Last = lo;
    return Index[lo];
  }
  if (n > 0) Last = n - 1;
  return FirstNaN <= Count ? FirstNaN : -1;
}

}  // namespace necksim
