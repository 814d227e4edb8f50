// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/Actions.h"

#include <stdexcept>
#include <utility>

#include "simulation/Commands.h"

namespace necksim {

namespace {
void CheckCell(int column, int row) {
  if (!TBoard::IsCell(column, row))
    throw std::invalid_argument("no board cell at column " + std::to_string(column) + ", row " +
                                std::to_string(row));
}

void CheckRow(int row) {
  if (row < 0 || row >= BoardRows)
    throw std::invalid_argument("no board row " + std::to_string(row));
}
}  // namespace

void TypeCell(TProgram& program, int column, int row, std::string text) {
  TAction action;
  action.Op = TAction::TOp::Set;
  action.Column = column;
  action.Row = row;
  action.Text = text;
  program.Board.SetCell(column, row, std::move(text));
  program.Actions.push_back(std::move(action));
}

void SelectMode(TProgram& program, TMode mode) {
  program.Mode = mode;
  TAction action;
  action.Op = TAction::TOp::Mode;
  action.Mode = mode;
  program.Actions.push_back(std::move(action));
}

void MoveBoardRow(TProgram& program, int from, int to) {
  program.Board.MoveRow(from, to);
  TAction action;
  action.Op = TAction::TOp::MoveRow;
  action.From = from;
  action.To = to;
  program.Actions.push_back(std::move(action));
}

void RecordLoad(TProgram& program) {
  TAction action;
  action.Op = TAction::TOp::Load;
  action.Mode = program.Mode;
  action.DecimalSeparator = program.Board.DecimalSeparator();
  action.Board.reserve(BoardRows * BoardColumns);
  for (int row = 0; row < BoardRows; ++row)
    for (int column = 0; column < BoardColumns; ++column)
      action.Board.push_back(program.Board.Cell(column, row));
  program.Actions.push_back(std::move(action));
}

std::optional<std::string> PerformAction(TProgram& program, const TAction& action,
                                         TRepaintHost& host) {
  switch (action.Op) {
    case TAction::TOp::Set:
      CheckCell(action.Column, action.Row);
      TypeCell(program, action.Column, action.Row, action.Text);
      return std::nullopt;
    case TAction::TOp::Mode:
      SelectMode(program, action.Mode);
      return std::nullopt;
    case TAction::TOp::Load:
      if (action.Board.size() != static_cast<std::size_t>(BoardRows * BoardColumns))
        throw std::invalid_argument("a load action holds " + std::to_string(action.Board.size()) +
                                    " board texts instead of 60");
      for (int row = 0; row < BoardRows; ++row)
        for (int column = 0; column < BoardColumns; ++column)
          program.Board.SetCell(column, row, action.Board[row * BoardColumns + column]);
      program.Mode = action.Mode;
      RecordLoad(program);
      return std::nullopt;
    case TAction::TOp::MoveRow:
      CheckRow(action.From);
      CheckRow(action.To);
      MoveBoardRow(program, action.From, action.To);
      return std::nullopt;
    case TAction::TOp::Defaults:
      RestoreBoardDefaults(program);
      return std::nullopt;
    case TAction::TOp::Press: {
      TReplayHost replay(host, action.Interrupt);
      return Press(program, action.Command, replay);
    }
  }
  return std::nullopt;
}

bool TReplayHost::StopRequestedAt(const TProgress& progress) {
  if (At && progress.RepeatIndex == At->Repeat && progress.Cycle == At->Cycle) return true;
  return Inner.StopRequestedAt(progress);
}

}  // namespace necksim
