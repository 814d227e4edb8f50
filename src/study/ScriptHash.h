// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The id of a study: a hash of the version, the board's separator, the design and the point's
// script, the same for every shard and every face (the batch options and the Python package give
// the same id for the same study) and different for any change in what the points compute.

#include <cstdint>
#include <string>
#include <string_view>

namespace necksim {

class TDesign;
struct TPointScript;

// FNV-1a, 64 bits, every field closed by a 0xFF byte so that ("ab", "c") and ("a", "bc") differ:
// stable across machines and builds, enough to tell studies apart.
class TScriptHash {
 public:
  void Add(std::string_view text);
  std::uint64_t Value() const { return Hash; }
  std::string Hex() const;  // 16 hexadecimal digits

 private:
  std::uint64_t Hash = 0xcbf29ce484222325ULL;
};

// "necksim-sweep/1", `version`, the separator, the design, then the script with "values" where
// the point's values are typed. A load counts by what its file holds, not where it is.
std::string MakeStudyId(const TDesign& design, const TPointScript& script,
                        std::string_view version);

// The parts of the id on their own, so that two studies with different ids can be told apart by
// what differs: the design's points, and the separator with the script.
std::string DesignHash(const TDesign& design);
std::string ScriptPartHash(const TPointScript& script);

}  // namespace necksim
