// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/Actions.h"

#include <stdexcept>
#include <utility>
#include <variant>

#include "simulation/BoardFile.h"
#include "simulation/Commands.h"

namespace necksim {

namespace {
// Changes to the board or mode are made first and then appended to program.Actions, so a change
// that throws leaves no entry. ApplyAction turns a stored action back into such a change, checking
// coordinates and sizes beforehand, and thereby records it anew. Loads set many cells but end in
// one RecordLoad; presses go to Press, which appends its own entry.
void CheckCell(int column, int row) {
  if (!TBoard::IsCell(column, row))
    throw std::invalid_argument("no board cell at column " + std::to_string(column) + ", row " +
                                std::to_string(row));
}

void CheckRow(int row) {
  if (row < 0 || row >= BoardRows)
    throw std::invalid_argument("no board row " + std::to_string(row));
}

// Inherits the call operator of every lambda and, through the using line, puts them in one
// overload set, so std::visit picks the lambda by the action's type.
template <class... F>
struct TOverload : F... {
  using F::operator()...;
};
template <class... F>
TOverload(F...) -> TOverload<F...>;
}  // namespace

void TypeCell(TProgram& program, int column, int row, std::string text) {
  // Set first, because the next line moves the text away.
  program.Board.SetCell(column, row, text);
  program.Actions.emplace_back(TTypeCell{column, row, std::move(text)});
}

void SelectMode(TProgram& program, TMode mode) {
  program.Mode = mode;
  program.Actions.emplace_back(TSelectMode{mode});
}

void MoveBoardRow(TProgram& program, int from, int to) {
  program.Board.MoveRow(from, to);
  program.Actions.emplace_back(TMoveRow{from, to});
}

void RecordLoad(TProgram& program) {
  TLoadBoard load;
  load.Mode = program.Mode;
  load.DecimalSeparator = program.Board.DecimalSeparator();
  load.Board.reserve(BoardRows * BoardColumns);
  // Row by row, so a cell's text lands at row * BoardColumns + column, the index ApplyAction reads
  // it back from.
  for (int row = 0; row < BoardRows; ++row)
    for (int column = 0; column < BoardColumns; ++column)
      load.Board.push_back(program.Board.Cell(column, row));
  program.Actions.emplace_back(std::move(load));
}

std::optional<std::string> ApplyAction(TProgram& program, const TProgramAction& action,
                                       TRepaintHost& host) {
  return std::visit(
      TOverload{
          [&](const TTypeCell& set) -> std::optional<std::string> {
            CheckCell(set.Column, set.Row);
            TypeCell(program, set.Column, set.Row, set.Text);
            return std::nullopt;
          },
          [&](const TSelectMode& mode) -> std::optional<std::string> {
            SelectMode(program, mode.Mode);
            return std::nullopt;
          },
          [&](const TLoadFile& load) -> std::optional<std::string> {
            if (!load.File) throw std::logic_error("'" + load.Path + "' was never read");
            // Ends in RecordLoad, so the new entry is a TLoadBoard holding the resulting texts,
            // not another TLoadFile.
            ApplyParameterFile(program, *load.File);
            return std::nullopt;
          },
          [&](const TLoadBoard& load) -> std::optional<std::string> {
            // Checked before the loop, so a wrong size leaves the board untouched and no index
            // runs past the end.
            if (load.Board.size() != static_cast<std::size_t>(BoardRows * BoardColumns))
              throw std::invalid_argument("a load action holds " +
                                          std::to_string(load.Board.size()) +
                                          " board texts instead of 60");
            for (int row = 0; row < BoardRows; ++row)
              for (int column = 0; column < BoardColumns; ++column)
                program.Board.SetCell(column, row, load.Board[row * BoardColumns + column]);
            program.Mode = load.Mode;
            // Reads the program back, so it must follow both the cells and the mode.
            RecordLoad(program);
            return std::nullopt;
          },
          [&](const TMoveRow& move) -> std::optional<std::string> {
            CheckRow(move.From);
            CheckRow(move.To);
            MoveBoardRow(program, move.From, move.To);
            return std::nullopt;
          },
          [&](const TRestoreDefaults&) -> std::optional<std::string> {
            RestoreBoardDefaults(program);
            return std::nullopt;
          },
          [&](const TPressCommand& press) {
            // Without a recorded interrupt the host is asked directly, once per cycle.
            if (!press.Interrupt) return Press(program, press.Command, host);
            TReplayHost replay(host, press.Interrupt);
            return Press(program, press.Command, replay);
          },
      },
      action);
}

bool TReplayHost::StopRequestedAt(const TProgress& progress) {
  // Both numbers must match: an interrupt at repeat 2, cycle 500 leaves cycle 500 of repeat 1 to
  // the inner host, which also decides when no interrupt is set.
  if (At && progress.RepeatIndex == At->Repeat && progress.Cycle == At->Cycle) return true;
  return Inner.StopRequestedAt(progress);
}

}  // namespace necksim
