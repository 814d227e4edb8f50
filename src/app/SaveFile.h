// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's saves and exports write through the io layer's atomic writer, with the batch
// driver's guarantees: the previous file stays until the new one is complete, nothing half
// written and no temporary is left behind, devices are written directly and checked.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <ostream>

namespace necksim {

// Writes `path` with `write`; false with `reason` (the system's error text) when it failed.
bool SaveAtomically(const QString& path, const std::function<void(std::ostream&)>& write,
                    QString* reason = nullptr);
bool SaveBytes(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// Encodes `image` in `format` ("PNG", or any other Qt writes) into `bytes`.
bool EncodeImageAs(const QImage& image, const char* format, QByteArray& bytes);
// Encodes `image` by the file ending of `path` (PNG when there is none) into `bytes`.
bool EncodeImage(const QImage& image, const QString& path, QByteArray& bytes);

}  // namespace necksim
