// SPDX-License-Identifier: GPL-3.0-or-later
#include "PyRowBatch.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <variant>

#include "ResultData.h"

namespace necksim::python {

namespace {
// The state: "necksim-row-batch/1", first, run count, then per run its failed flag and row
// count, per row its value count, per value a tag (0 empty, 1 integer, 2 real, 3 text) and the
// value (8 bytes; a text as its 8-byte length and bytes).
constexpr std::string_view StateMagic = "necksim-row-batch/1";

// Put appends the value's bytes just as they lie in memory, and TStateReader::Get copies them back
// the same way. Each field must therefore be written and read with the same type, which is why
// most calls in State spell it out.
template <typename T>
void Put(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

// A cursor over the state's bytes. At never passes State.size(), so the subtraction State.size() -
// At cannot wrap. The reader only views the bytes, so their owner must outlive it.
class TStateReader {
 public:
  explicit TStateReader(std::string_view state) : State(state) {}

  template <typename T>
  T Get() {
    Need(sizeof(T));
    T value;
    // The fields are packed without padding, so At may be unaligned for T; memcpy reads it where a
    // pointer cast could not.
    std::memcpy(&value, State.data() + At, sizeof(T));
    At += sizeof(T);
    return value;
  }
  // A count of things of at least `least` bytes each, checked against what is left, so that a
  // damaged state cannot ask for more memory than it holds.
  std::size_t Count(std::size_t least) {
    const auto count = Get<std::uint64_t>();
    // Dividing what is left avoids the overflow that count * least could run into. With 20 bytes
    // left and least 9, a count of 2 passes and 3 is refused; least must not be 0.
    if (count > (State.size() - At) / least) Bad();
    return static_cast<std::size_t>(count);
  }
  std::string_view Take(std::size_t size) {
    Need(size);
    const std::string_view part = State.substr(At, size);
    At += size;
    return part;
  }
  bool AtEnd() const { return At == State.size(); }
  [[noreturn]] static void Bad() { throw py::value_error("not the state of a row batch"); }

 private:
  void Need(std::size_t size) const {
    // Comparing with the remainder keeps a huge size from wrapping, as At + size could.
    if (State.size() - At < size) Bad();
  }
  std::string_view State;
  std::size_t At = 0;
};
}  // namespace

std::int64_t TPyRowBatch::FailedCount(std::int64_t from) const {
  std::int64_t failed = 0;
  // A negative start counts as 0, which keeps the cast below from turning it into a huge index; a
  // start at or past Count() gives 0.
  for (std::int64_t k = std::max<std::int64_t>(from, 0); k < Count(); ++k)
    failed += Runs[static_cast<std::size_t>(k)].Failed ? 1 : 0;
  return failed;
}

std::int64_t TPyRowBatch::RowCount() const {
  std::int64_t rows = 0;
  for (const TRunRows& run : Runs) rows += static_cast<std::int64_t>(run.Rows.size());
  return rows;
}

py::bytes TPyRowBatch::State() const {
  std::string out(StateMagic);
  Put<std::int64_t>(out, First);
  Put<std::uint64_t>(out, Runs.size());
  for (const TRunRows& run : Runs) {
    Put<std::uint8_t>(out, run.Failed ? 1 : 0);
    Put<std::uint64_t>(out, run.Rows.size());
    for (const TResultRow& row : run.Rows) {
      Put<std::uint64_t>(out, row.size());
      for (const TResultValue& value : row) {
        // The tag is the variant's index, so the order of TResultValue's alternatives is part of
        // the format and must match the cases in FromState. An empty value writes its tag and
        // nothing more.
        Put<std::uint8_t>(out, static_cast<std::uint8_t>(value.index()));
        if (const auto* integer = std::get_if<std::int64_t>(&value)) {
          Put(out, *integer);
        } else if (const auto* real = std::get_if<double>(&value)) {
          Put(out, *real);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
          Put<std::uint64_t>(out, text->size());
          out += *text;
        }
      }
    }
  }
  return py::bytes(out);
}

TPyRowBatch TPyRowBatch::FromState(const py::bytes& state) {
  TStateReader in{std::string_view(state)};
  if (in.Take(StateMagic.size()) != StateMagic) TStateReader::Bad();
  TPyRowBatch batch;
  batch.First = in.Get<std::int64_t>();
  if (batch.First < 0) TStateReader::Bad();
  // A run takes at least 9 bytes: its failed flag (1) and its row count (8). The 8 and 1 below are
  // likewise the least size of a row (its value count) and of a value (its tag).
  batch.Runs.resize(in.Count(9));
  for (TRunRows& run : batch.Runs) {
    const auto failed = in.Get<std::uint8_t>();
    if (failed > 1) TStateReader::Bad();
    run.Failed = failed == 1;
    run.Rows.resize(in.Count(8));
    for (TResultRow& row : run.Rows) {
      row.resize(in.Count(1));
      for (TResultValue& value : row) {
        switch (in.Get<std::uint8_t>()) {
          case 0:
            // The resize already left the value at the variant's first alternative, the one with
            // index 0.
            break;
          case 1:
            value = in.Get<std::int64_t>();
            break;
          case 2:
            value = in.Get<double>();
            break;
          case 3:
            // Count reads the length and bounds it by the bytes left, then Take views that many;
            // the string copies them, since the view points into the caller's bytes.
            value = std::string(in.Take(in.Count(1)));
            break;
          default:
            TStateReader::Bad();
        }
      }
    }
  }
  // Bytes left over mean that the state does not match the format, even if all before them could
  // be read.
  if (!in.AtEnd()) TStateReader::Bad();
  return batch;
}

py::list SliceData(const std::vector<TResultColumn>& columns,
                   const std::vector<TBatchSlice>& slices) {
  std::vector<const TResultRow*> rows;
  for (const TBatchSlice& slice : slices) {
    // The null test comes first because the last one reads the batch. From == To is a valid, empty
    // slice; in a batch of 5 runs, 2 to 5 takes runs 2, 3 and 4.
    if (!slice.Batch || slice.From < 0 || slice.To < slice.From || slice.To > slice.Batch->Count())
      throw py::value_error("a slice outside its batch");
    for (std::int64_t k = slice.From; k < slice.To; ++k)
      for (const TResultRow& row : slice.Batch->Runs[static_cast<std::size_t>(k)].Rows)
        rows.push_back(&row);
  }
  // The rows are pointers into the batches, which must stay alive and unchanged until ResultData
  // has read them.
  return ResultData(columns, rows);
}

void AddRowBatchClass(py::module_& module) {
  // No constructor is bound, so Python gets a batch from a function that returns one or by
  // unpickling. The lambda for "failed" supplies the default start, which a member pointer would
  // lose.
  py::class_<TPyRowBatch>(module, "RowBatch")
      .def_readonly("first", &TPyRowBatch::First)
      .def_property_readonly("count", &TPyRowBatch::Count)
      .def_property_readonly("failed", [](const TPyRowBatch& batch) { return batch.FailedCount(); })
      .def("failed_from", &TPyRowBatch::FailedCount, py::arg("start"),
           "The failed runs from the batch's run `start` on.")
      .def_property_readonly("rows", &TPyRowBatch::RowCount)
      .def(py::pickle([](const TPyRowBatch& batch) { return batch.State(); },
                      [](const py::bytes& state) { return TPyRowBatch::FromState(state); }));
}

}  // namespace necksim::python
