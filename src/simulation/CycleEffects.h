// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a loading cycle shows: chart points, the notice board's progress text and the stop text.
// A cycle checked store by store shows them as it goes (TDirectEffects); a cycle that reads the
// fault flags only at its end keeps them (TDeferredEffects) and shows them, in the same order,
// once it is known free of faults, or drops them when it is run again store by store. The series
// are looked up where the cycle names them, so a missing series fails at the same step either way.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "display/Picture.h"
#include "display/Series.h"
#include "display/Texts.h"
#include "simulation/RunState.h"

namespace necksim {

// The progress text of the notice board, every 100 cycles.
inline void ShowProgress(TPicture& noticeBoard, std::int32_t cycle) {
  noticeBoard.TextOut(0, 15,
                      std::string(Texts::ProgressPrefix) + std::to_string(cycle) +
                          std::string(Texts::ProgressSuffix));
}

class TDirectEffects {
 public:
  void Clear(TSeries& series) { series.Clear(); }
  void Add(TSeries& series, double x, double y) { series.AddPoint(x, y); }
  void AddRun(TSeries& series, double x0, std::int64_t count, double y) {
    series.AddPointRun(x0, count, y);
  }
  void Progress(TPicture& noticeBoard, std::int32_t cycle) { ShowProgress(noticeBoard, cycle); }
  void Stop(TRunState& run, TStopCode code, std::string_view message) {
    run.StopCode = code;
    run.StopMessage = std::string(message);
  }
};

class TDeferredEffects {
 public:
  void Clear(TSeries& series) { Push({&series, TKind::Clear, 0, 0, 0}); }
  void Add(TSeries& series, double x, double y) { Push({&series, TKind::Point, x, y, 1}); }
  void AddRun(TSeries& series, double x0, std::int64_t count, double y) {
    Push({&series, TKind::Run, x0, y, count});
  }
  void Progress(TPicture& noticeBoard, std::int32_t cycle) {
    ProgressBoard = &noticeBoard;
    ProgressCycle = cycle;
  }
  void Stop(TRunState&, TStopCode code, std::string_view message) {
    Stopped = true;
    StopCode = code;
    StopMessage = message;
  }

  // Shows what was kept, in its order, and forgets it.
  void Apply(TRunState& run) {
    for (int i = 0; i < Count; ++i) {
      const TOperation& op = Operations[static_cast<std::size_t>(i)];
      switch (op.Kind) {
        case TKind::Clear:
          op.Series->Clear();
          break;
        case TKind::Point:
          op.Series->AddPoint(op.X, op.Y);
          break;
        case TKind::Run:
          op.Series->AddPointRun(op.X, op.Count, op.Y);
          break;
      }
    }
    Count = 0;
    if (ProgressBoard) ShowProgress(*ProgressBoard, ProgressCycle);
    ProgressBoard = nullptr;
    if (Stopped) TDirectEffects().Stop(run, StopCode, StopMessage);
    Stopped = false;
  }

  // Forgets what was kept.
  void Drop() {
    Count = 0;
    ProgressBoard = nullptr;
    Stopped = false;
  }

 private:
  enum class TKind : std::uint8_t { Clear, Point, Run };
  struct TOperation {
    TSeries* Series;
    TKind Kind;
    double X, Y;
    std::int64_t Count;
  };
  // A cycle that is not checked store by store changes at most 12 series points or runs: the
  // strain marks (a clearing and three runs), two diameter points, two section numbers, the load
  // spread, two axis points and the load point.
  static constexpr int Capacity = 16;

  void Push(const TOperation& op) {
    if (Count == Capacity) throw std::logic_error("more chart changes in one cycle than kept");
    Operations[static_cast<std::size_t>(Count++)] = op;
  }

  std::array<TOperation, Capacity> Operations;  // the first Count are set
  int Count = 0;
  TPicture* ProgressBoard = nullptr;
  std::int32_t ProgressCycle = 0;
  bool Stopped = false;
  TStopCode StopCode = TStopCode::CycleLimit;
  std::string_view StopMessage;
};

}  // namespace necksim
