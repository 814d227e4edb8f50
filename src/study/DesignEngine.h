// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pseudo-random source of the sampling designs and of the bootstrap: std::mt19937_64, whose
// sequence for a given seed the C++ standard fixes, with conversions written here rather than
// the std:: distributions (whose outputs each standard library computes its own way), so that a
// design and an interval are the same on every platform. The model's own random source is a
// different thing (model/RandomSource.h) and is never touched by a study.

#include <cstdint>
#include <random>

namespace necksim {

using TDesignEngine = std::mt19937_64;
// The engine's name, as the documentation and a study's records give it.
inline constexpr const char* DesignEngineName = "mt19937_64";

// A double in [0, 1): the engine's top 53 bits.
inline double UnitDouble(TDesignEngine& engine) {
  return static_cast<double>(engine() >> 11) * 0x1p-53;
}

// An integer in [0, n) for n >= 1, every value equally likely: draws below 2^64 mod n are
// rejected, so that the remainder is unbiased.
inline std::uint64_t BoundedIndex(TDesignEngine& engine, std::uint64_t n) {
  const std::uint64_t threshold = (0 - n) % n;
  for (;;) {
    const std::uint64_t x = engine();
    if (x >= threshold) return x % n;
  }
}

// Mixes a seed with further words into one seed (the SplitMix64 finaliser over each word in
// turn), so that independent streams can be derived from one recorded seed.
inline std::uint64_t MixSeed(std::uint64_t seed, std::uint64_t word) {
  std::uint64_t z = seed ^ (word + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2));
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace necksim
