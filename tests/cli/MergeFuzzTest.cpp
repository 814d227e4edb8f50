// SPDX-License-Identifier: GPL-3.0-or-later
// The merge's results-table reader under hostile input: mutants of a sweep's shard tables, CSV
// and JSON Lines, from a fixed seed. Each merge either succeeds or is refused (exit status 2) in
// one bounded line without control characters, and a refused merge writes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "BatchTestSupport.h"
#include "support/Mutant.h"

namespace necksim {
namespace {

using testing_support::ReadWhole;
using testing_support::RunBatchDriver;
using testing_support::TBatchResult;
using testing_support::TScratchDir;

constexpr int MutantsPerFormat = 400;
constexpr std::size_t MaxLineBytes = 1200;  // two paths and a quoted value of at most 200 bytes

TEST(TMergeMutationTest, EveryMutantOfAShardMergesOrIsRefusedInOneLine) {
  TScratchDir dir;
  std::mt19937_64 random(20260102);
  for (const std::string format : {"csv", "jsonl"}) {
    SCOPED_TRACE(format);
    const std::string shard0 = dir / ("p0." + format), shard1 = dir / ("p1." + format);
    for (const auto& [path, shard] : {std::pair{shard0, "0/2"}, std::pair{shard1, "1/2"}})
      ASSERT_EQ(RunBatchDriver({"--mode", "rate", "--set", "RepeatCount=2", "--set",
                                "CycleLimit=20", "--press", "heterogeneity", "--press", "curve",
                                "--press", "execute", "--sweep", "Heterogeneity=10;20;30;40",
                                "--results", path, "--shard", shard})
                    .Status,
                0);
    const std::string saved = ReadWhole(shard0);
    const std::string mutant = dir / ("mutant." + format), merged = dir / ("merged." + format);
    int mergedCount = 0, refused = 0;
    for (int i = 0; i < MutantsPerFormat; ++i) {
      {
        std::ofstream out(mutant, std::ios::binary | std::ios::trunc);
        out << support::Mutant(saved, random);
      }
      std::filesystem::remove(merged);
      const TBatchResult result = RunBatchDriver({"--merge-results", merged, mutant, shard1});
      if (result.Status == 0) {
        ++mergedCount;
        EXPECT_EQ(result.Err, "") << "mutant " << i;
        continue;
      }
      ++refused;
      EXPECT_EQ(result.Status, 2) << "mutant " << i << ": " << result.Err;
      EXPECT_FALSE(std::filesystem::exists(merged)) << "mutant " << i;
      EXPECT_EQ(result.Err.rfind("necksim: --merge-results: ", 0), 0u) << result.Err;
      EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
      EXPECT_LE(result.Err.size(), MaxLineBytes) << result.Err.substr(0, 300);
      EXPECT_TRUE(
          std::none_of(result.Err.begin(), result.Err.end() - 1,
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
          << "mutant " << i << ": a control character in: " << result.Err.substr(0, 300);
    }
    // Both outcomes occur: the mutants reach past the syntax into the merge's own checks.
    EXPECT_GT(mergedCount, 0);
    EXPECT_GT(refused, 0);
  }
}

}  // namespace
}  // namespace necksim
