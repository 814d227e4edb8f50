// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/Program.h"

#include <utility>

#include "display/ChartTables.h"
#include "display/Texts.h"

namespace necksim {

// Names the commands and takes the program state through its life: construction, first activation,
// reset and restored defaults. A reset clears the Activated flag, so the next FormActivate fills
// the board again.
std::string_view CommandName(TCommand command) {
  switch (command) {
    case TCommand::Heterogeneity:
      return "heterogeneity";
    case TCommand::Curve:
      return "curve";
    case TCommand::Execute:
      break;
  }
  return "execute";
}

// Searches through CommandName, so both directions share one set of names.
std::optional<TCommand> CommandFromName(std::string_view name) {
  for (TCommand command : {TCommand::Heterogeneity, TCommand::Curve, TCommand::Execute})
    if (CommandName(command) == name) return command;
  return std::nullopt;
}

namespace {
// One chart for each table, in table order.
template <std::size_t... Index>
std::array<TChart, ChartCount> MakeCharts(std::index_sequence<Index...>) {
  // The pack expansion builds chart i directly from style i, so the array needs no
  // default-constructed charts.
  return {TChart(ChartStyles()[Index])...};
}
}  // namespace

TProgram::TProgram()
    : Charts(MakeCharts(std::make_index_sequence<ChartCount>())),
      Image1(440, 120),
      Image2(154, 205) {}

void FormActivate(TProgram& program) {
  if (program.Activated) return;
  program.Activated = true;
  program.Image2.SetBrush(clWhite);
  program.Image2.TextOut(20, 0, std::string(Texts::NoticeBoardTitle));
  program.Board.FillDefaults();
}

void ResetProgram(TProgram& program, char separator) {
  for (int row = 0; row < BoardRows; ++row)
    for (int column = 0; column < BoardColumns; ++column) program.Board.SetCell(column, row, {});
  program.Board.SetDecimalSeparator(separator);
  program.Random = TRandomSource();
  program.Profile = TSpecimenProfile();
  program.Curve = TRelaxationCurve();
  // Clearing series by series keeps each chart object, and with it the style it was built from.
  for (TChart& chart : program.Charts)
    for (int series = 0; series < chart.SeriesCount(); ++series) chart.ClearSeries(series);
  program.Image1.Clear();
  program.Image2.Clear();
  // A fresh TLabels supplies the first captions; writing them through Set, not by assignment, lets
  // the labels' revision move on.
  const TLabels first;
  for (std::size_t label = 0; label < TLabels::Count; ++label)
    program.Labels.Set(label, first[label]);
  program.Mode = TMode::None;
  program.Overlays.Clear();
  program.Presses.clear();
  program.Actions.clear();
  program.Activated = false;
}

void RestoreBoardDefaults(TProgram& program) {
  program.Board.FillDefaults();
  // Recorded after the fill, unlike the first activation, which leaves no action.
  program.Actions.emplace_back(TRestoreDefaults{});
}

}  // namespace necksim
