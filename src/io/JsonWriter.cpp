// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <string>

namespace necksim {

std::string ShortestDouble(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

void TJsonWriter::Separate() {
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

void TJsonWriter::Key(std::string_view key) {
  String(key);
  Out << ':';
  AfterKey = true;
}

void TJsonWriter::String(std::string_view text) {
  Separate();
  Out << '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        Out << "\\\"";
        break;
      case '\\':
        Out << "\\\\";
        break;
      case '\n':
        Out << "\\n";
        break;
      case '\r':
        Out << "\\r";
        break;
      case '\t':
        Out << "\\t";
        break;
      default:
        if (byte < 0x20) {
          static constexpr char hex[] = "0123456789abcdef";
          Out << "\\u00" << hex[byte >> 4] << hex[byte & 15];
        } else {
          Out << c;
        }
    }
  }
  Out << '"';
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
