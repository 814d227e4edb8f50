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
#include <string>

namespace necksim {

struct TCapturedObject {
  std::map<std::string, nlohmann::json> Fields;  // the kept fields
  std::set<std::string> Keys;                    // every top-level key seen
};

// Called with each top-level key as it is met; returns whether to keep its value. It may throw
// to stop reading (e.g. once it is clear the file is of a kind that must not be this large).
using TKeepField = std::function<bool(const std::string& key)>;

// Throws std::runtime_error with a one-line description of the first syntax error (line and
// column, as the parser reports them), of ill-formed UTF-8, or of a top level that is not an
// object.
TCapturedObject CaptureTopLevel(std::istream& in, const TKeepField& keep);

}  // namespace necksim
