// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SaveFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cerrno>
#include <cstring>

#include "io/AtomicFile.h"

namespace necksim {

// Saves go through WriteOutputFile, whose non-zero result is read as an errno code and turned into
// text if the caller wants a reason. The encoders fill a byte array in memory, so a caller can
// learn that encoding failed before SaveBytes touches the target.
bool SaveAtomically(const QString& path, const std::function<void(std::ostream&)>& write,
                    QString* reason) {
  // The file system's own bytes for the name, as the file dialog gave it.
  const int error = WriteOutputFile(QFile::encodeName(path).toStdString(), write);
  if (error != 0 && reason) *reason = QString::fromLocal8Bit(std::strerror(error));
  return error == 0;
}

bool SaveBytes(const QString& path, const QByteArray& bytes, QString* reason) {
  return SaveAtomically(
      path, [&](std::ostream& out) { out.write(bytes.constData(), bytes.size()); }, reason);
}

bool EncodeImageAs(const QImage& image, const char* format, QByteArray& bytes) {
  QBuffer buffer(&bytes);
  return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, format);
}

// The format is what follows the last dot: "run.2.jpg" gives "jpg", "run" gives PNG. An ending Qt
// cannot write makes the result false.
bool EncodeImage(const QImage& image, const QString& path, QByteArray& bytes) {
  QByteArray format = QFileInfo(path).suffix().toLatin1();
  if (format.isEmpty()) format = "PNG";
  return EncodeImageAs(image, format.constData(), bytes);
}

}  // namespace necksim
