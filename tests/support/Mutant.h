// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Random edits of a saved file for the fuzz tests of its reader, from a seeded engine, so that a
// run sees the same mutants every time.

#include <random>
#include <string>

namespace necksim::support {

// A few edits of `text`: bytes replaced or inserted (the punctuation of JSON and CSV, line ends,
// NUL, ill-formed UTF-8, digits), spans deleted or copied elsewhere, runs of brackets, a cut end.
inline std::string Mutant(std::string text, std::mt19937_64& random) {
  static const std::string Bytes = [] {
    std::string bytes = "{}[]\",:\\-+.eE0123456789 nutf#\r\n\x01\x7F\xC3\xFF";
    bytes.push_back('\0');
    return bytes;
  }();
  const auto below = [&](std::size_t n) {
    return n == 0 ? std::size_t{0} : static_cast<std::size_t>(random() % n);
  };
  const auto anyByte = [&] {
    return random() % 4 == 0 ? static_cast<char>(random() % 256) : Bytes[below(Bytes.size())];
  };
  const std::size_t edits = 1 + below(4);
  for (std::size_t edit = 0; edit < edits && !text.empty(); ++edit) {
    const std::size_t at = below(text.size());
    switch (random() % 7) {
      case 0:
        text[at] = anyByte();
        break;
      case 1:
        text.insert(at, 1, anyByte());
        break;
      case 2:
        text.erase(at, 1 + below(32));
        break;
      case 3: {
        const std::string span = text.substr(below(text.size()), 1 + below(64));
        text.insert(at, span);
        break;
      }
      case 4:
        text.insert(at, 1 + below(200), random() % 2 ? '[' : '{');
        break;
      case 5:
        text.resize(at);
        break;
      default: {
        // A digit run: integers past every width.
        text.insert(at, std::string(1 + below(30), static_cast<char>('0' + below(10))));
        break;
      }
    }
  }
  return text;
}

}  // namespace necksim::support
