// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The overlays of the charts' own windows in a saved state: its top-level "overlays", written
// only when there are any (a batch state has none, and stays as it was), read back for a replay.
//
//   "overlays": [{"chart": "Chart3", "kind": "pinned", "label": "LoadingRate=0,002",
//                 "curves": [{"series": 1, "points": [[x, y], ...]}, ...]}, ...]

#include <string>
#include <vector>

#include "display/Overlays.h"
#include "io/JsonWriter.h"

namespace necksim {

void WriteOverlays(TJsonWriter& json, const std::vector<TOverlay>& overlays);

// The overlays of the state at `path` (none when it has no "overlays"). Throws std::runtime_error
// with a one-line English description when the file cannot be read or its overlays are malformed.
std::vector<TOverlay> ReadStateOverlays(const std::string& path);

}  // namespace necksim
