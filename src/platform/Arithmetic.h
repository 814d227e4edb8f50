// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Extended-precision arithmetic with fault detection from the floating-point status flags.
//
// Every formula of the model is evaluated in `Real` (the x87 80-bit format, 64-bit mantissa),
// left to right as written, with long double literals. A value the model names and keeps is
// rounded to double through Store(), which also turns a raised status flag into the command
// error. The flags are cleared when a command starts (TFaultScope) and read only through the
// out-of-line functions below: GCC does not honour FENV_ACCESS, and an opaque call that takes the
// value as its argument is the barrier that keeps the arithmetic on its side of the check.

#include <cstdint>

namespace necksim {

using Real = long double;
static_assert(sizeof(Real) >= 10 && __LDBL_MANT_DIG__ == 64,
              "the model needs the 64-bit-mantissa extended format");

// Clears all floating-point status flags.
void ClearFaults();

// Throws the command error for the first raised flag, in the order division by zero, overflow,
// invalid operation. Inexact and underflow are not faults.
void CheckFaults();

// The fault flags raised so far (FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID bits), without clearing.
int RaisedFaults();

// Raises the invalid-operation flag (an integer conversion out of range on an unchecked path).
void RaiseInvalid();

// A loop whose stored values go to a run's working arrays, with nothing kept in between that the
// user could see, runs unchecked and is checked once at its end. One kind of fault is reported as
// a check at every stored value would have reported it; several kinds are told apart by replaying
// the loop from its saved inputs with every stored value checked (`exact`), which then throws at
// the first. `restore` puts the loop's inputs back.
template <typename Fast, typename Restore, typename Exact>
void CheckedLoop(Fast&& fast, Restore&& restore, Exact&& exact) {
  fast();
  const int raised = RaisedFaults();
  if (raised == 0) return;
  if ((raised & (raised - 1)) == 0) CheckFaults();
  restore();
  ClearFaults();
  exact();
  CheckFaults();
}

// The stored double of a loop body: checked in the exact replay, a plain rounding otherwise.
template <bool Exact>
double Keep(long double value);

// Rounds an extended value to double (a value beyond the double range raises the overflow flag)
// and checks the flags before the value is kept.
double Store(Real value);

// Checks the flags for a value that is kept as an extended intermediate.
Real Checked(Real value);

// Nearest integer, halves to the even neighbour; outside the range: invalid operation.
std::int32_t RoundHalfEven(Real value);
std::int64_t RoundHalfEven64(Real value);
// Truncation towards zero; outside the range: invalid operation.
std::int32_t Truncate32(Real value);
std::int64_t Truncate64(Real value);

// 32-bit signed arithmetic that wraps around like the hardware does.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b);
std::int32_t WrapSub(std::int32_t a, std::int32_t b);
std::int32_t WrapMul(std::int32_t a, std::int32_t b);

// Integer remainder; a zero divisor raises "Division by zero".
std::int64_t CheckedMod(std::int64_t a, std::int64_t b);
std::int32_t CheckedMod(std::int32_t a, std::int32_t b);

template <bool Exact>
inline double Keep(long double value) {
  if constexpr (Exact)
    return Store(value);
  else
    return static_cast<double>(value);
}

// Truncation of a strain to a table index: checked in the exact replay; otherwise a value beyond
// the 64-bit range raises the invalid flag and reads index 0.
template <bool Exact>
inline std::int64_t TruncateIndex(double value) {
  if constexpr (Exact) {
    return Truncate64(value);
  } else {
    if (!(value >= -0x1p63 && value < 0x1p63)) {
      RaiseInvalid();
      return 0;
    }
    return static_cast<std::int64_t>(value);
  }
}

// Clears the flags when a command starts and leaves them clear when it ends.
class TFaultScope {
 public:
  TFaultScope() { ClearFaults(); }
  ~TFaultScope() { ClearFaults(); }
  TFaultScope(const TFaultScope&) = delete;
  TFaultScope& operator=(const TFaultScope&) = delete;
};

// Saves the flags and restores them on leaving: wraps code that may set flags of its own (the
// window's painting during the per-cycle repaint) so that it cannot fault the command.
class TSavedFaults {
 public:
  TSavedFaults();
  ~TSavedFaults();
  TSavedFaults(const TSavedFaults&) = delete;
  TSavedFaults& operator=(const TSavedFaults&) = delete;

 private:
  unsigned short Flags;
};

// Gives the model the floating-point control it is written for while it lives: the x87 control
// word 0x037F (every exception masked, 64-bit mantissa, rounding to nearest) and the SSE control
// 0x1F80 (the same), and restores the caller's on leaving. Threads inherit their creator's
// control state, and a host (a Python interpreter, a worker process) may have changed it; a
// 53-bit x87 precision alone would change every result of a run.
class TModelFloatControl {
 public:
  TModelFloatControl();
  ~TModelFloatControl();
  TModelFloatControl(const TModelFloatControl&) = delete;
  TModelFloatControl& operator=(const TModelFloatControl&) = delete;

  static constexpr unsigned short ModelControlWord = 0x037F;
  static constexpr unsigned int ModelMxcsr = 0x1F80;

 private:
  unsigned short SavedControlWord;
  unsigned int SavedMxcsr;
};

// The current x87 control word and SSE control/status register (for tests and hosts).
unsigned short X87ControlWord();
void SetX87ControlWord(unsigned short word);
unsigned int Mxcsr();

}  // namespace necksim
