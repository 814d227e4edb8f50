// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Arithmetic.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/CommandError.h"

namespace necksim {

namespace {
constexpr int FaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

[[noreturn]] void Raise(std::string_view message) {
  ClearFaults();
  throw TCommandError(std::string(message));
}
}  // namespace

__attribute__((noinline)) void ClearFaults() {
  std::feclearexcept(FE_ALL_EXCEPT);
}

__attribute__((noinline)) void CheckFaults() {
  const int raised = std::fetestexcept(FaultFlags);
  if (raised == 0) return;
  if (raised & FE_DIVBYZERO) Raise(Messages::DivisionByZero);
  if (raised & FE_OVERFLOW) Raise(Messages::Overflow);
  Raise(Messages::Invalid);
}

__attribute__((noinline)) int RaisedFaults() {
  return std::fetestexcept(FaultFlags);
}

__attribute__((noinline)) void RaiseInvalid() {
  std::feraiseexcept(FE_INVALID);
}

__attribute__((noinline)) double Store(Real value) {
  volatile double stored = static_cast<double>(value);
  CheckFaults();
  return stored;
}

__attribute__((noinline)) Real Checked(Real value) {
  CheckFaults();
  return value;
}

namespace {
template <typename Int>
Int ToInteger(Real integral) {
  CheckFaults();
  // The range test is written so that a NaN fails it.
  constexpr Real low = static_cast<Real>(std::numeric_limits<Int>::min());
  constexpr Real high = -low;  // 2^(bits-1), one above the largest value
  if (!(integral >= low && integral < high)) Raise(Messages::Invalid);
  return static_cast<Int>(integral);
}
}  // namespace

std::int32_t RoundHalfEven(Real value) {
  return ToInteger<std::int32_t>(std::nearbyintl(value));
}
std::int64_t RoundHalfEven64(Real value) {
  return ToInteger<std::int64_t>(std::nearbyintl(value));
}
std::int32_t Truncate32(Real value) {
  return ToInteger<std::int32_t>(std::truncl(value));
}
std::int64_t Truncate64(Real value) {
  return ToInteger<std::int64_t>(std::truncl(value));
}

std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t WrapMul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

std::int64_t CheckedMod(std::int64_t a, std::int64_t b) {
  if (b == 0) Raise(Messages::IntegerDivisionByZero);
  if (b == -1) return 0;  // INT64_MIN % -1 traps on x86
  return a % b;
}
std::int32_t CheckedMod(std::int32_t a, std::int32_t b) {
  if (b == 0) Raise(Messages::IntegerDivisionByZero);
  if (b == -1) return 0;
  return a % b;
}

static_assert(sizeof(std::fexcept_t) <= sizeof(unsigned short));

TSavedFaults::TSavedFaults() {
  std::fexcept_t saved{};
  std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
  Flags = static_cast<unsigned short>(saved);
}
// Restoring reloads the whole floating-point environment (about as dear as a loading cycle's
// arithmetic on a small specimen), so it is done only when the guarded code changed the flags;
// every later read sees the same flags either way.
TSavedFaults::~TSavedFaults() {
  if (std::fetestexcept(FE_ALL_EXCEPT) == (Flags & FE_ALL_EXCEPT)) return;
  const std::fexcept_t saved = static_cast<std::fexcept_t>(Flags);
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
}

unsigned short X87ControlWord() {
  unsigned short word = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  return word;
}

void SetX87ControlWord(unsigned short word) {
  __asm__ __volatile__("fldcw %0" : : "m"(word));
}

unsigned int Mxcsr() {
  unsigned int value = 0;
  __asm__ __volatile__("stmxcsr %0" : "=m"(value));
  return value;
}

namespace {
void SetMxcsr(unsigned int value) {
  __asm__ __volatile__("ldmxcsr %0" : : "m"(value));
}
}  // namespace

TModelFloatControl::TModelFloatControl() : SavedControlWord(X87ControlWord()), SavedMxcsr(Mxcsr()) {
  SetX87ControlWord(ModelControlWord);
  // Keeps the status flags (the low six bits); only the control part is the model's.
  SetMxcsr(ModelMxcsr | (SavedMxcsr & 0x3Fu));
}

TModelFloatControl::~TModelFloatControl() {
  SetX87ControlWord(SavedControlWord);
  SetMxcsr((SavedMxcsr & ~0x3Fu) | (Mxcsr() & 0x3Fu));
}

}  // namespace necksim
