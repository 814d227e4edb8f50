// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/OverlayState.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "io/JsonCapture.h"

namespace necksim {

namespace {
using nlohmann::json;

// ReadStateOverlays accepts exactly these two texts, so a new kind needs a branch both here and
// there; until then any kind but Measured is written as "pinned".
std::string_view KindName(TOverlay::TKind kind) {
  return kind == TOverlay::TKind::Measured ? "measured" : "pinned";
}

[[noreturn]] void Malformed(const std::string& what) {
  throw std::runtime_error("\"overlays\": " + what);
}

// The reference points into `object`, so it lives only as long as the captured file. Callers check
// is_object() first, otherwise a number or a text would be reported as lacking the field.
const json& Field(const json& object, const char* key, const std::string& where) {
  const auto found = object.find(key);
  if (found == object.end()) Malformed(where + " has no \"" + key + "\"");
  return *found;
}

TOverlayCurve ReadCurve(const json& value, const std::string& where) {
  if (!value.is_object()) Malformed(where + " must be an object");
  TOverlayCurve curve;
  const json& series = Field(value, "series", where);
  // Checked as 64 bits before the narrowing below. An unsigned value too large for that turns
  // negative, so 2^64 - 1 reads as -1 and is refused too; 1.0 is a floating-point value and fails
  // the first test.
  if (!series.is_number_integer() || series.get<std::int64_t>() < 0 ||
      series.get<std::int64_t>() > 99)
    Malformed(where + ": \"series\" must be an integer from 0 to 99");
  curve.Series = series.get<int>();
  const json& points = Field(value, "points", where);
  if (!points.is_array()) Malformed(where + ": \"points\" must be an array");
  for (const json& point : points) {
    // The order matters: the size is known to be 2 before the elements are indexed. Integers count
    // as numbers too, so [1, 2.5] is a point.
    if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number())
      Malformed(where + ": every point must be [x, y]");
    curve.Points.push_back({point[0].get<double>(), point[1].get<double>()});
  }
  return curve;
}
}  // namespace

// Writes only the array, so the caller has to write the "overlays" key before it. An empty list
// gives an empty array, which ReadStateOverlays reads back as no overlays.
void WriteOverlays(TJsonWriter& json, const std::vector<TOverlay>& overlays) {
  json.BeginArray();
  for (const TOverlay& overlay : overlays) {
    json.BeginObject();
    json.Key("chart");
    json.String(overlay.Chart);
    json.Key("kind");
    json.String(KindName(overlay.Kind));
    json.Key("label");
    json.String(overlay.Label);
    json.Key("curves");
    json.BeginArray();
    for (const TOverlayCurve& curve : overlay.Curves) {
      json.BeginObject();
      json.Key("series");
      json.Integer(curve.Series);
      json.Key("points");
      json.BeginArray();
      // A point is a bare pair with x first, the order ReadCurve relies on.
      for (const TPoint& p : curve.Points) {
        json.BeginArray();
        json.Number(p.X);
        json.Number(p.Y);
        json.EndArray();
      }
      json.EndArray();
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
}

// Error messages give the position within "overlays" but not the path, so a caller that shows them
// has to add it.
std::vector<TOverlay> ReadStateOverlays(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot be read");
  // Only "overlays" is kept. `file` owns the values that the references in the loop point into, so
  // it has to outlive them.
  const TCapturedObject file =
      CaptureTopLevel(in, [](const std::string& key) { return key == "overlays"; });
  const auto found = file.Fields.find("overlays");
  if (found == file.Fields.end()) return {};
  if (!found->second.is_array()) Malformed("must be an array");
  std::vector<TOverlay> overlays;
  for (std::size_t i = 0; i < found->second.size(); ++i) {
    const json& value = found->second[i];
    const std::string where = "overlay " + std::to_string(i + 1);
    if (!value.is_object()) Malformed(where + " must be an object");
    TOverlay overlay;
    const json& chart = Field(value, "chart", where);
    // A JSON value that is not a text compares unequal to all four names, so null or 3 is refused
    // here as well and the get below is certain to find a text.
    if (chart != "Chart1" && chart != "Chart2" && chart != "Chart3" && chart != "Chart4")
      Malformed(where + ": \"chart\" must be \"Chart1\" .. \"Chart4\"");
    overlay.Chart = chart.get<std::string>();
    const json& kind = Field(value, "kind", where);
    if (kind == "pinned")
      overlay.Kind = TOverlay::TKind::Pinned;
    else if (kind == "measured")
      overlay.Kind = TOverlay::TKind::Measured;
    else
      Malformed(where + ": \"kind\" must be \"pinned\" or \"measured\"");
    const json& label = Field(value, "label", where);
    if (!label.is_string()) Malformed(where + ": \"label\" must be a text");
    overlay.Label = label.get<std::string>();
    const json& curves = Field(value, "curves", where);
    if (!curves.is_array()) Malformed(where + ": \"curves\" must be an array");
    for (std::size_t c = 0; c < curves.size(); ++c)
      overlay.Curves.push_back(ReadCurve(curves[c], where + ", curve " + std::to_string(c + 1)));
    // Reached only when the whole overlay has passed; a later malformed one throws and the caller
    // gets none of them.
    overlays.push_back(std::move(overlay));
  }
  return overlays;
}

}  // namespace necksim
