// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small streaming JSON writer: the state of a long run holds millions of chart points, which are
// written straight to the stream instead of being built as a document first. Doubles are written
// in the shortest form that reads back to the same double.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace necksim {

class TJsonWriter {
 public:
  explicit TJsonWriter(std::ostream& out) : Out(out) {}

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view key);
  void String(std::string_view text);
  void Number(double value);
  void Integer(std::int64_t value);
  void Bool(bool value);
  void Null();

 private:
  void Separate();
  std::ostream& Out;
  std::vector<bool> First;  // per open container: nothing written in it yet
  bool AfterKey = false;
};

// `text` as a JSON string literal, quotes included; ill-formed UTF-8 becomes U+FFFD.
std::string JsonQuoted(std::string_view text);

// The shortest decimal text that reads back to `value` ('.' as separator).
std::string ShortestDouble(double value);

}  // namespace necksim
