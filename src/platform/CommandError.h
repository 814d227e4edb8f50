// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one error type of the commands. A command that meets a fault throws it with the message
// text; whoever pressed the button (window or batch driver) reports it. What the command stored
// or drew before the fault stays.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace necksim {

// A board position, as the board numbers it (column 0 .. 4, row 0 .. 11).
struct TErrorCell {
  int Column = 0;
  int Row = 0;
  friend constexpr bool operator==(TErrorCell, TErrorCell) = default;
};

class TCommandError : public std::runtime_error {
 public:
  explicit TCommandError(const std::string& message) : std::runtime_error(message), Text(message) {}
  // A conversion error names the board cell whose text it was reading.
  TCommandError(const std::string& message, TErrorCell cell)
      : std::runtime_error(message), Text(message), Where(cell) {}

  // The whole message: a cell's text may hold a NUL, where what() would end.
  const std::string& Message() const { return Text; }
  const std::optional<TErrorCell>& Cell() const { return Where; }

 private:
  std::string Text;
  std::optional<TErrorCell> Where;
};

namespace Messages {
inline constexpr std::string_view DivisionByZero = "Floating point division by zero";
inline constexpr std::string_view Overflow = "Floating point overflow";
inline constexpr std::string_view Invalid = "Invalid floating point operation";
inline constexpr std::string_view IntegerDivisionByZero = "Division by zero";
inline constexpr std::string_view NotAnInteger = "'%s' is not a valid integer value";
inline constexpr std::string_view NotAReal = "'%s' is not a valid floating point value";
inline constexpr std::string_view IndexOutOfBounds = "List index out of bounds (%d)";
// A command that could not get the memory it needed (a run of very many cycles or repeats).
inline constexpr std::string_view OutOfMemory = "Out of memory";
// Refusals of counts beyond the fixed capacities (the arrays hold 200 sections, 2000 entries).
inline constexpr std::string_view TooManySections = "Число элементов N должно быть от 2 до 200";
inline constexpr std::string_view CurveTooLong = "epsmax должно быть не больше 2000";
}  // namespace Messages

// The message with its "%s" (or "%d") replaced by `argument`.
std::string FormatMessage(std::string_view pattern, std::string_view argument);

// The text a message box shows for `message`: a full stop is appended when the last character
// sorts after the full stop (bytewise, so every Cyrillic ending gets one; ')' and '.' do not).
std::string MessageBoxText(std::string_view message);

}  // namespace necksim
