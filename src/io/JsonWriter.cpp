// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <string>

#include "io/Utf8.h"

namespace necksim {

// Writes JSON piece by piece to a stream, placing commas and escaping text as it goes. Each value
// first passes through Separate, which consults First, one flag per open container, and AfterKey.
// Callers must pair every Begin with its End and call Key before each value in an object, since
// nothing here checks the nesting.
std::string JsonQuoted(std::string_view text) {
  const std::string valid = ValidUtf8(text);
  std::string out;
  out.reserve(valid.size() + 2);
  out += '"';
  for (const char c : valid) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          static constexpr char hex[] = "0123456789abcdef";
          out += "\\u00";
          out += hex[byte >> 4];
          out += hex[byte & 15];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string ShortestDouble(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

void TJsonWriter::Separate() {
  // A value right after its key takes no comma; the key has already placed it.
  if (AfterKey) {
    AfterKey = false;
    return;
  }
  if (!First.empty()) {
    if (!First.back()) Out << ',';
    First.back() = false;
  }
}

void TJsonWriter::BeginObject() {
  Separate();
  Out << '{';
  First.push_back(true);
}
void TJsonWriter::EndObject() {
  First.pop_back();
  Out << '}';
}
void TJsonWriter::BeginArray() {
  Separate();
  Out << '[';
  First.push_back(true);
}
void TJsonWriter::EndArray() {
  First.pop_back();
  Out << ']';
}

// String calls Separate, so the comma lands before the key. For a second member "b" with value 2
// the output is ,"b":2.
void TJsonWriter::Key(std::string_view key) {
  String(key);
  Out << ':';
  AfterKey = true;
}

void TJsonWriter::String(std::string_view text) {
  Separate();
  Out << JsonQuoted(text);
}

void TJsonWriter::Number(double value) {
  Separate();
  if (std::isfinite(value))
    Out << ShortestDouble(value);
  else
    Out << "null";  // never produced by the model: faults end a command before a value is kept
}

void TJsonWriter::Integer(std::int64_t value) {
  Separate();
  Out << value;
}
void TJsonWriter::Bool(bool value) {
  Separate();
  Out << (value ? "true" : "false");
}
void TJsonWriter::Null() {
  Separate();
  Out << "null";
}

}  // namespace necksim
