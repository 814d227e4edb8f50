// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A measured load curve for Chart3's window ("Загрузить эксперимент…"), in the calibration's
// table format: CSV with a header, the columns `Elongation` (relative units) and `Load_kG` or
// `Load_N` (1 kG = 9.80665 N), other columns (Weight, Specimen) ignored, numbers with a point.

#include <QString>
#include <optional>

#include "display/Overlays.h"

namespace necksim {

// The curve as an overlay of Chart3: its points at Chart3's x of each elongation, the load in
// kG, labelled with the file's name. None with `problem` (one Russian line naming the file and,
// where it lies there, the line) when the file cannot be used.
std::optional<TOverlay> ReadMeasuredCurve(const QString& path, QString& problem);

}  // namespace necksim
