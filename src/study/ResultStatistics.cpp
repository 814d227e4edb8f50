// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/ResultStatistics.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "io/ResultsMetadata.h"
#include "study/DesignEngine.h"

namespace necksim {

namespace {
// Condenses a results table to one row per point and repeat, the specimens of each such group
// becoming counts, shares and summary values. The column lists below sort the input columns into
// summarised, left out and carried over; the output header is then built in full before any row.
// Rows are filled purely by position, so each step that adds a column has a matching step that
// adds its value, in the same order. Each group and output gets its own bootstrap seed, which
// makes the result repeatable for the same options.
constexpr std::string_view Outputs[] = {
    "LastCycle",       "Elongation",       "ReferenceLoad_kG", "PeakLoad_kG", "PeakLoadCycle",
    "NeckDiameter_mm", "MeasuredE_kG_mm2", "MeasuredA_1_s",    "MLocal",      "MHomogeneous",
    "MAverage",        "Probes",           "ReferenceLoad_N",  "PeakLoad_N"};
// In the order the run record names them (simulation/RunRecord.h).
constexpr std::string_view StopCodes[] = {"cycle_limit", "neck_strain",       "small_strain",
                                          "neck_rate",   "elongation_target", "interrupted",
                                          "none"};
// These differ between specimens or are replaced by counts, except SweepId and SweepPoints, which
// are put back as the last columns.
constexpr std::string_view Dropped[] = {"specimen", "StopCode", "StopMessage",
                                        "Error",    "SweepId",  "SweepPoints"};
constexpr std::string_view NeckRateOutput = "ElongationNeckRate";

template <std::size_t N>
bool Among(const std::string_view (&names)[N], std::string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// An empty cell throws as well as a text or a real number: without both keys a row cannot be put
// in a group.
std::int64_t IntegerOf(const TResultValue& value, std::string_view column) {
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return *integer;
  throw std::invalid_argument("--statistics: a row without a whole " + std::string(column));
}

// Nothing for an empty or text cell, which the caller skips rather than counting it as zero.
std::optional<double> NumberOf(const TResultValue& value) {
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return static_cast<double>(*integer);
  if (const auto* real = std::get_if<double>(&value)) return *real;
  return std::nullopt;
}

// An empty cell and an empty text both give "", so callers need only one test for "nothing there".
std::string TextOf(const TResultValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return "";
}

// One output's columns.
struct TSummarised {
  std::string Name;
  std::string_view Unit;
  std::size_t Source;  // its column in the results
  // Source is then the Elongation column, read only from rows whose StopCode is neck_rate.
  bool NeckRateOnly = false;
  std::uint64_t Place = 0;  // in Outputs, ElongationNeckRate after them: its bootstrap stream
};

// "95 %" for a level of 0.95.
std::string Percent(double share) {
  char text[32];
  // Six significant digits keep binary rounding out of the title: 0.999 gives "99.9 %".
  std::snprintf(text, sizeof text, "%.6g %%", 100 * share);
  return text;
}

// Adds nine columns, in the order in which AddSummary adds its nine values; a change to one needs
// the same change in the other.
void AddSummaryColumns(std::vector<TResultColumn>& columns, const TSummarised& output,
                       double level) {
  const std::string what =
      (output.NeckRateOnly ? "Relative elongation reached by the runs stopped by neck_rate"
                           : ResultColumnTitle(output.Name)) +
      ": ";
  const auto add = [&](const char* suffix, TResultType type, std::string_view unit,
                       std::string title) {
    columns.push_back({output.Name + suffix, type, unit, what + title});
  };
  add("_n", TResultType::Integer, "", "number of specimens with a value");
  add("_mean", TResultType::Real, output.Unit, "mean over the specimens");
  add("_sd", TResultType::Real, output.Unit, "standard deviation over the specimens (n - 1)");
  add("_q05", TResultType::Real, output.Unit, "5 % quantile over the specimens");
  add("_q50", TResultType::Real, output.Unit, "median over the specimens");
  add("_q95", TResultType::Real, output.Unit, "95 % quantile over the specimens");
  const std::string interval = Percent(level) + " confidence interval of the mean";
  add("_ci_low", TResultType::Real, output.Unit, "lower end of the " + interval);
  add("_ci_high", TResultType::Real, output.Unit, "upper end of the " + interval);
  add("_ci", TResultType::Text, "",
      "method of the " + interval + " (t or bootstrap; empty below two values)");
}

void AddSummary(TResultRow& row, std::vector<double> values, const TIntervalOptions& options,
                std::uint64_t seed) {
  row.emplace_back(static_cast<std::int64_t>(values.size()));
  if (values.empty()) {
    // The count above, seven empty cells and an empty method keep the row at nine values. This
    // happens, for example, to ElongationNeckRate when no specimen of the group stopped by
    // neck_rate.
    row.insert(row.end(), 7, std::monostate{});
    row.emplace_back(std::string());
    return;
  }
  row.emplace_back(SampleMean(values));
  // With the n - 1 divisor a single value has no standard deviation, so the cell stays empty
  // rather than zero.
  if (values.size() >= 2)
    row.emplace_back(SampleSd(values));
  else
    row.emplace_back(std::monostate{});
  // The quantiles need sorted values; a copy is sorted so that MeanInterval still gets them in row
  // order.
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  for (double p : {0.05, 0.5, 0.95}) row.emplace_back(SortedQuantile(sorted, p));
  const TMeanInterval interval = MeanInterval(values, options, seed);
  if (interval.Method == TIntervalMethod::None) {
    row.insert(row.end(), 2, std::monostate{});
  } else {
    row.emplace_back(interval.Low);
    row.emplace_back(interval.High);
  }
  row.emplace_back(std::string(IntervalMethodName(interval.Method)));
}
}  // namespace

// Throws std::invalid_argument when the point or repeat column is missing, or a row has no whole
// number in one of them. The StopCode and Error columns may be missing.
TResultsTable ResultStatistics(const TResultsTable& results, const TStatisticsOptions& options) {
  const std::vector<TResultColumn>& in = results.Columns;
  const std::optional<std::size_t> point = ColumnIndex(in, "point"),
                                   repeat = ColumnIndex(in, "repeat");
  if (!point || !repeat)
    throw std::invalid_argument("--statistics: the table has no point or no repeat column");
  const std::optional<std::size_t> stop = ColumnIndex(in, "StopCode"),
                                   error = ColumnIndex(in, "Error");

  TResultsTable out;
  std::vector<std::size_t> carried;
  // A column in neither list is carried, point and repeat among them. A new output that varies
  // between specimens must therefore be listed in Outputs or Dropped, or the first specimen's
  // value would stand for the whole group.
  for (std::size_t i = 0; i < in.size(); ++i)
    if (!Among(Outputs, in[i].Name) && !Among(Dropped, in[i].Name)) {
      carried.push_back(i);
      out.Columns.push_back(in[i]);
    }
  out.Columns.push_back({"Specimens", TResultType::Integer, "",
                         "Number of specimens (rows) of the point and repeat"});
  out.Columns.push_back(
      {"Errors", TResultType::Integer, "", "Number of specimens whose command failed"});
  // "none": a row without a run record, whose StopCode is empty.
  const auto stopped = [](std::string_view code) {
    return code == "none" ? std::string("without a StopCode (no run record)")
                          : "with StopCode " + std::string(code);
  };
  for (std::string_view code : StopCodes)
    out.Columns.push_back({"Stops_" + std::string(code), TResultType::Integer, "",
                           "Number of specimens " + stopped(code)});
  for (std::string_view code : StopCodes)
    out.Columns.push_back({"StopShare_" + std::string(code), TResultType::Real, "",
                           "Share of the specimens " + stopped(code) + ", 0 to 1"});

  std::vector<TSummarised> summarised;
  // Only outputs present in the input are summarised, but Place is the position in Outputs, so a
  // missing column does not shift the seeds of the others.
  for (std::size_t place = 0; place < std::size(Outputs); ++place)
    if (const auto at = ColumnIndex(in, Outputs[place]))
      summarised.push_back({std::string(Outputs[place]), in[*at].Unit, *at, false, place});
  // Needs StopCode too, since the rows are chosen by it; the row loop relies on this when it reads
  // that column unchecked.
  if (const auto elongation = ColumnIndex(in, "Elongation"); elongation && stop)
    summarised.push_back({std::string(NeckRateOutput), "", *elongation, true, std::size(Outputs)});
  for (const TSummarised& output : summarised)
    AddSummaryColumns(out.Columns, output, options.Interval.Level);
  out.Columns.push_back({"BootstrapResamples", TResultType::Integer, "",
                         "Number of resamples of a bootstrap interval"});
  out.Columns.push_back(
      {"BootstrapSeed", TResultType::Integer, "", "Seed of the bootstrap's random numbers"});
  std::vector<std::size_t> identity;
  for (std::string_view name : {"SweepId", "SweepPoints"})
    if (const auto at = ColumnIndex(in, name)) {
      identity.push_back(*at);
      out.Columns.push_back(in[*at]);
    }

  // The ordered map gives rows by ascending point, then repeat, whatever the input order; within a
  // group the input order stays. The pointers refer to rows of `results`, which is not changed
  // here.
  std::map<std::pair<std::int64_t, std::int64_t>, std::vector<const TResultRow*>> groups;
  for (const TResultRow& row : results.Rows)
    groups[{IntegerOf(row[*point], "point"), IntegerOf(row[*repeat], "repeat")}].push_back(&row);

  for (const auto& [key, rows] : groups) {
    TResultRow row;
    for (std::size_t i : carried) row.push_back((*rows.front())[i]);
    row.emplace_back(static_cast<std::int64_t>(rows.size()));
    std::int64_t errors = 0;
    std::vector<std::int64_t> stops(std::size(StopCodes), 0);
    for (const TResultRow* r : rows) {
      if (error && !TextOf((*r)[*error]).empty()) ++errors;
      const std::string code = stop ? TextOf((*r)[*stop]) : "";
      // An empty StopCode, or no such column, counts as "none". A code not in the list is counted
      // nowhere, so the shares may then add up to less than 1.
      const auto* at = std::find(std::begin(StopCodes), std::end(StopCodes),
                                 code.empty() ? std::string_view("none") : code);
      if (at != std::end(StopCodes)) ++stops[static_cast<std::size_t>(at - std::begin(StopCodes))];
    }
    row.emplace_back(errors);
    for (std::int64_t count : stops) row.emplace_back(count);
    // Divides by all rows of the group, failed ones included: 3 of 4 specimens give 0.75. A group
    // has at least one row, so the divisor is not zero.
    for (std::int64_t count : stops)
      row.emplace_back(static_cast<double>(count) / static_cast<double>(rows.size()));
    for (const TSummarised& output : summarised) {
      std::vector<double> values;
      for (const TResultRow* r : rows) {
        if (output.NeckRateOnly && TextOf((*r)[*stop]) != "neck_rate") continue;
        // Rows without a number are left out, so an output's _n can be below Specimens.
        if (const std::optional<double> x = NumberOf((*r)[output.Source])) values.push_back(*x);
      }
      // Mixed from the user's seed, point, repeat and output in turn, so an interval's seed does
      // not depend on which other groups or outputs the table holds.
      const std::uint64_t seed =
          MixSeed(MixSeed(MixSeed(options.Seed, static_cast<std::uint64_t>(key.first)),
                          static_cast<std::uint64_t>(key.second)),
                  output.Place);
      AddSummary(row, std::move(values), options.Interval, seed);
    }
    row.emplace_back(options.Interval.Resamples);
    row.emplace_back(static_cast<std::int64_t>(options.Seed));
    for (std::size_t i : identity) row.push_back((*rows.front())[i]);
    out.Rows.push_back(std::move(row));
  }
  return out;
}

}  // namespace necksim
