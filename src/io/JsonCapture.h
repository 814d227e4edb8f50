// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a JSON object from a stream and keeps only the top-level fields asked for, as documents;
// every other field is parsed and dropped as it streams by. A saved state of a long run holds
// millions of chart points that a loader never needs in memory.

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>

namespace necksim {

// The deepest nesting of objects and arrays read, the top-level object counting as one. A state
// nests 7 levels; the limit keeps a hostile file from exhausting the stack of whatever walks the
// kept values later (the JSON library copies, compares and prints them recursively).
inline constexpr int MaxJsonDepth = 64;

// Thrown for a file nested deeper than MaxJsonDepth.
class TJsonTooDeep : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TCapturedObject {
  std::map<std::string, nlohmann::json> Fields;  // the kept fields
  std::set<std::string> Keys;                    // every top-level key seen
};

// Called with each top-level key as it is met; returns whether to keep its value. It may throw
// to stop reading (e.g. once it is clear the file is of a kind that must not be this large).
using TKeepField = std::function<bool(const std::string& key)>;

// Throws std::runtime_error with a one-line description of the first syntax error (line and
// column, as the parser reports them, the text it quotes cut to a few hundred characters), of
// ill-formed UTF-8, or of a top level that is not an object; TJsonTooDeep past MaxJsonDepth.
TCapturedObject CaptureTopLevel(std::istream& in, const TKeepField& keep);

// Frees the kept values one scalar at a time. The JSON library's own destructor first allocates a
// stack as long as the largest container, which throws (and so terminates) once memory has run
// out; this allocates nothing. CaptureTopLevel does it itself before passing std::bad_alloc on.
void Dismantle(TCapturedObject& object) noexcept;

}  // namespace necksim
