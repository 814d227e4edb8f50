// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Number <-> text conversions with the forms the board and the displays use. The decimal
// separator of the user's locale is always passed in explicitly ('.' or ',').

#include <cstdint>
#include <string>
#include <string_view>

namespace necksim {

// Integer text: optional leading spaces, an optional sign, then decimal digits, or hexadecimal
// digits (either case) after a "$", "0x" or "0X" prefix; nothing may follow, not even a blank.
// The signed 32-bit range applies to the signed value ("$80000000" fails, "-$80000000" gives
// INT32_MIN). Anything else throws "'<text>' is not a valid integer value".
std::int32_t TextToInteger(std::string_view text);

// Real text: optional spaces, an optional sign, digits with at most one `separator`, an optional
// exponent ("E" or "e", optional sign, digits), optional trailing spaces; at least one mantissa
// digit. The result is the double nearest to the decimal value (correctly rounded). A text that
// does not match, or whose value lies beyond the extended range, throws
// "'<text>' is not a valid floating point value"; a value within the extended range but beyond
// the double range throws "Floating point overflow".
double TextToReal(std::string_view text, char separator);

// General format: at most `precision` significant digits (ties away from zero on the exact binary
// value), trailing zeros removed; plain notation when |value| >= 1e-5 and the integer part has at
// most `precision` digits, otherwise d.dddEx ("1E-5", "1.5E20", "-2.5E-7"). Zero gives "0".
std::string FormatGeneral(double value, char separator, int precision = 15);

// Fixed format: rounded once (ties away from zero) at the coarser of `precision` significant
// digits and `decimals` decimals, written with exactly `decimals` decimals (no separator when
// 0), a minus sign only for a nonzero result. When the rounded integer part needs more than
// `precision` digits, the general format with `precision` significant digits is written instead
// (99999.96 at precision 5 with 1 decimal gives "1E5").
std::string FormatFixed(double value, int precision, int decimals, char separator);

}  // namespace necksim
