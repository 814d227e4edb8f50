// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/StateWriter.h"

#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include "io/OverlayState.h"

#include "Version.h"

#include "io/JsonWriter.h"
#include "io/OverlayState.h"
#include "simulation/Program.h"

namespace necksim {

namespace {
// An optional field: its value, or null where the record has none.
template <typename T>
void ValueOrNull(TJsonWriter& json, const std::optional<T>& value) {
  if (!value)
    json.Null();
  else if constexpr (std::is_same_v<T, double>)
    json.Number(*value);
  else if constexpr (std::is_integral_v<T>)
    json.Integer(*value);
  else
    json.String(*value);
}

// A board: BoardRows arrays of BoardColumns texts, `text(column, row)` each.
template <typename TTextAt>
void WriteBoard(TJsonWriter& json, const TTextAt& text) {
  json.BeginArray();
  for (int row = 0; row < BoardRows; ++row) {
    json.BeginArray();
    for (int column = 0; column < BoardColumns; ++column) json.String(text(column, row));
    json.EndArray();
  }
  json.EndArray();
}

void WriteRun(TJsonWriter& json, const TRunRecord& run) {
  json.BeginObject();
  json.Key("SteadyStrainIndex");
  json.Integer(run.SteadyStrainIndex);
  json.Key("ReferenceLoad");
  json.Number(run.ReferenceLoad);
  json.Key("PlotInterval");
  ValueOrNull(json, run.PlotInterval);
  json.Key("repeats");
  json.BeginArray();
  for (const TRepeatRecord& repeat : run.Repeats) {
    json.BeginObject();
    json.Key("RepeatIndex");
    json.Integer(repeat.RepeatIndex);
    json.Key("LoadingRate");
    json.Number(repeat.LoadingRate);
    json.Key("TemperatureFactor");
    json.Number(repeat.TemperatureFactor);
    json.Key("TimeStep");
    json.Number(repeat.TimeStep);
    json.Key("LastCycle");
    json.Integer(repeat.LastCycle);
    json.Key("Elongation");
    json.Number(repeat.Elongation);
    json.Key("StopMessage");
    ValueOrNull(json, repeat.StopMessage);
    json.Key("StopCode");
    if (repeat.StopCode)
      json.String(StopCodeName(*repeat.StopCode));
    else
      json.Null();
    json.Key("Temperature");
    json.Number(repeat.Temperature);
    json.Key("PeakLoad");
    ValueOrNull(json, repeat.PeakLoad);
    json.Key("PeakLoadCycle");
    ValueOrNull(json, repeat.PeakLoadCycle);
    json.Key("NeckDiameter");
    ValueOrNull(json, repeat.NeckDiameter);
    json.EndObject();
  }
  json.EndArray();
  json.Key("probes");
  json.BeginArray();
  for (const TProbeRecord& probe : run.Probes) {
    json.BeginObject();
    json.Key("Cycle");
    json.Integer(probe.Cycle);
    json.Key("Elongation");
    json.Number(probe.Elongation);
    json.Key("mk2");
    json.Integer(probe.mk2);
    const std::pair<const char*, double> values[] = {
        {"Pcp1", probe.Pcp1},           {"Pcp2", probe.Pcp2},
        {"MeasuredE", probe.MeasuredE}, {"MeasuredA", probe.MeasuredA},
        {"MLocal", probe.MLocal},       {"MHomogeneous", probe.MHomogeneous},
        {"MAverage", probe.MAverage}};
    for (const auto& [name, value] : values) {
      json.Key(name);
      json.Number(value);
    }
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

void WriteProfile(TJsonWriter& json, const TSpecimenProfile& profile) {
  json.BeginObject();
  json.Key("SectionCount");
  json.Integer(profile.SectionCount);
  json.Key("MinDiameter");
  json.Integer(profile.MinDiameter);
  json.Key("Heterogeneity");
  json.Integer(profile.Heterogeneity);
  json.Key("ThickestSection");
  json.Integer(profile.ThickestSection);
  json.Key("ThinnestSection");
  json.Integer(profile.ThinnestSection);
  json.Key("Deviation");
  json.BeginArray();
  for (int k = 1; k <= MaxSections; ++k) json.Integer(profile.Deviation[k]);
  json.EndArray();
  json.EndObject();
}

void WriteCharts(TJsonWriter& json, const TProgram& program) {
  json.BeginObject();
  for (const TChart& chart : program.Charts) {
    json.Key(chart.Style().Name);
    json.BeginArray();
    for (int index = 0; index < chart.SeriesCount(); ++index) {
      json.BeginArray();
      chart.Series(index).ForEachPoint([&](TPoint p) {
        json.BeginArray();
        json.Number(p.X);
        json.Number(p.Y);
        json.EndArray();
      });
      json.EndArray();
    }
    json.EndArray();
  }
  json.EndObject();
}

void WritePicture(TJsonWriter& json, const TPicture& picture) {
  json.BeginArray();
  for (const TDrawOp& op : picture.Operations()) {
    json.BeginObject();
    json.Key("op");
    json.String(op.Kind == TDrawKind::Rect ? "rect" : "text");
    json.Key("brush");
    json.String(ColorName(op.Brush));
    if (op.Kind == TDrawKind::Rect) {
      const std::pair<const char*, int> edges[] = {
          {"left", op.Left}, {"top", op.Top}, {"right", op.Right}, {"bottom", op.Bottom}};
      for (const auto& [name, value] : edges) {
        json.Key(name);
        json.Integer(value);
      }
    } else {
      json.Key("x");
      json.Integer(op.X);
      json.Key("y");
      json.Integer(op.Y);
      json.Key("text");
      json.String(op.Text);
    }
    json.EndObject();
  }
  json.EndArray();
}
// The fields of each kind of recorded action after its "op".
void WriteActionFields(TJsonWriter& json, const TTypeCell& set) {
  json.Key("column");
  json.Integer(set.Column);
  json.Key("row");
  json.Integer(set.Row);
  json.Key("text");
  json.String(set.Text);
}
void WriteActionFields(TJsonWriter& json, const TSelectMode& mode) {
  json.Key("mode");
  json.String(ModeName(mode.Mode));
}
void WriteActionFields(TJsonWriter& json, const TLoadBoard& load) {
  json.Key("board");
  WriteBoard(json, [&load](int column, int row) -> const std::string& {
    return load.Board.at(row * BoardColumns + column);
  });
  json.Key("mode");
  json.String(ModeName(load.Mode));
  json.Key("decimal_separator");
  json.String(std::string(1, load.DecimalSeparator));
}
void WriteActionFields(TJsonWriter& json, const TMoveRow& move) {
  json.Key("from");
  json.Integer(move.From);
  json.Key("to");
  json.Integer(move.To);
}
void WriteActionFields(TJsonWriter&, const TRestoreDefaults&) {}
void WriteActionFields(TJsonWriter& json, const TPressCommand& press) {
  json.Key("command");
  json.String(CommandName(press.Command));
  json.Key("interrupt");
  if (press.Interrupt) {
    json.BeginObject();
    json.Key("repeat");
    json.Integer(press.Interrupt->Repeat);
    json.Key("cycle");
    json.Integer(press.Interrupt->Cycle);
    json.EndObject();
  } else {
    json.Null();
  }
}

void WriteActions(TJsonWriter& json, const std::vector<TProgramAction>& actions) {
  json.BeginArray();
  for (const TProgramAction& action : actions) {
    std::visit(
        [&json](const auto& kind) {
          using TKind = std::decay_t<decltype(kind)>;
          if constexpr (std::is_same_v<TKind, TLoadFile>) {
            // The doors record a load as the board it left; a record of the file is a fault.
            throw std::logic_error("the actions record holds a load of '" + kind.Path +
                                   "' instead of the board it left");
          } else {
            json.BeginObject();
            json.Key("op");
            json.String(TKind::RecordName);
            WriteActionFields(json, kind);
            json.EndObject();
          }
        },
        action);
  }
  json.EndArray();
}

}  // namespace

std::string CreatedNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

void WriteStateJson(const TProgram& program, std::ostream& out) {
  WriteStateJson(program, out, {CreatedNow(), std::nullopt});
}

void WriteStateJson(const TProgram& program, std::ostream& out, const TProvenance& provenance) {
  TJsonWriter json(out);
  json.BeginObject();
  json.Key("format");
  json.String("necksim-state/1");
  json.Key("necksim_version");
  json.String(NECKSIM_VERSION);
  json.Key("created");
  json.String(provenance.Created);
  json.Key("command_line");
  if (provenance.CommandLine) {
    json.BeginArray();
    for (const std::string& argument : *provenance.CommandLine) json.String(argument);
    json.EndArray();
  } else {
    json.Null();
  }
  json.Key("decimal_separator");
  json.String(std::string(1, program.Board.DecimalSeparator()));
  json.Key("mode");
  json.Integer(static_cast<int>(program.Mode));
  json.Key("mode_name");
  json.String(ModeName(program.Mode));

  json.Key("board");
  WriteBoard(json, [&program](int column, int row) -> const std::string& {
    return program.Board.Cell(column, row);
  });

  json.Key("presses");
  json.BeginArray();
  for (const TPressRecord& press : program.Presses) {
    json.BeginObject();
    json.Key("command");
    json.String(CommandName(press.Command));
    json.Key("error");
    ValueOrNull(json, press.Error);
    json.Key("error_cell");
    if (press.ErrorCell) {
      json.BeginArray();
      json.Integer(press.ErrorCell->Column);
      json.Integer(press.ErrorCell->Row);
      json.EndArray();
    } else {
      json.Null();
    }
    if (press.Run) {
      json.Key("run");
      WriteRun(json, *press.Run);
    }
    json.EndObject();
  }
  json.EndArray();

  json.Key("actions");
  WriteActions(json, program.Actions);

  json.Key("profile");
  WriteProfile(json, program.Profile);

  json.Key("relaxation");
  json.BeginObject();
  json.Key("CurveLength");
  json.Integer(program.Curve.CurveLength);
  json.Key("RelaxationTable");
  json.BeginArray();
  for (int k = 1; k <= MaxCurveLength; ++k) json.Number(program.Curve.RelaxationTable[k]);
  json.EndArray();
  json.EndObject();

  json.Key("charts");
  WriteCharts(json, program);

  json.Key("labels");
  json.BeginArray();
  for (const std::string& label : program.Labels) json.String(label);
  json.EndArray();

  json.Key("notice_board");
  {
    json.BeginArray();
    for (const TDrawOp& op : program.Image2.Operations()) {
      json.BeginObject();
      json.Key("x");
      json.Integer(op.X);
      json.Key("y");
      json.Integer(op.Y);
      json.Key("text");
      json.String(op.Text);
      json.EndObject();
    }
    json.EndArray();
  }

  json.Key("specimen_picture");
  WritePicture(json, program.Image1);
  // The chart windows' overlays: the window's only, so a batch state has no such field.
  if (!program.Overlays.All().empty()) {
    json.Key("overlays");
    WriteOverlays(json, program.Overlays.All());
  }
  json.EndObject();
  out << '\n';
}

void WriteRunJson(const TRunRecord& run, std::ostream& out) {
  TJsonWriter json(out);
  WriteRun(json, run);
}

void WriteChartCsv(const TChart& chart, std::ostream& out) {
  out << "series,x,y\n";
  for (int index = 0; index < chart.SeriesCount(); ++index) {
    chart.Series(index).ForEachPoint([&](TPoint p) {
      out << index << ',' << ShortestDouble(p.X) << ',' << ShortestDouble(p.Y) << '\n';
    });
  }
}

}  // namespace necksim
