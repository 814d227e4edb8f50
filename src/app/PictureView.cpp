// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PictureView.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <algorithm>

#include "app/Dialogs.h"
#include "app/Look.h"
#include "app/SaveFile.h"

namespace necksim {

namespace {
void Apply(QPainter& painter, const QFontMetrics& metrics, const TDrawOp& op) {
  const QColor brush = ToQColor(op.Brush);
  if (op.Kind == TDrawKind::Rect) {
    // Filled and outlined by the one-pixel black pen; the right and bottom edges are excluded.
    const int left = std::min(op.Left, op.Right), right = std::max(op.Left, op.Right);
    const int top = std::min(op.Top, op.Bottom), bottom = std::max(op.Top, op.Bottom);
    if (right - left < 1 || bottom - top < 1) return;
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(brush);
    painter.drawRect(left, top, right - left - 1, bottom - top - 1);
    return;
  }
  // An opaque box exactly as large as the text, (X, Y) its top left corner.
  const QString text = QString::fromStdString(op.Text);
  const QRect box(op.X, op.Y, metrics.horizontalAdvance(text), metrics.height());
  painter.fillRect(box, brush);
  painter.setPen(Qt::black);
  painter.drawText(op.X, op.Y + metrics.ascent(), text);
}
}  // namespace

TPictureView::TPictureView(const TPicture& picture, QWidget* parent)
    : QWidget(parent), Picture(picture) {
  setFixedSize(picture.Width(), picture.Height());
  setFocusPolicy(Qt::NoFocus);
}

bool TPictureView::Sync() {
  const auto& ops = Picture.Operations();
  const qreal ratio = devicePixelRatioF();
  if (!Image.isNull() && Image.devicePixelRatio() != ratio) {
    Image = QImage();  // moved to a screen of another pixel ratio: paint everything anew
    Painted = 0;
  }
  if (ops.size() <= Painted) return false;
  if (Image.isNull()) {
    Image = QImage(QSize(Picture.Width(), Picture.Height()) * ratio, QImage::Format_RGB32);
    Image.setDevicePixelRatio(ratio);
    Image.fill(Qt::white);
  }
  QPainter painter(&Image);
  painter.setFont(WindowFont());
  const QFontMetrics metrics(painter.font());
  for (std::size_t i = Painted; i < ops.size(); ++i) Apply(painter, metrics, ops[i]);
  Painted = ops.size();
  return true;
}

bool TPictureView::SaveImage(const QString& path, QString* reason) {
  QByteArray bytes;
  if (!EncodeImage(grab().toImage(), path, bytes)) {
    if (reason) *reason = QStringLiteral("no image format for this file name");
    return false;
  }
  return SaveBytes(path, bytes, reason);
}

void TPictureView::paintEvent(QPaintEvent*) {
  if (Image.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, Image);
}

void TPictureView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  const QAction* save = menu.addAction(QStringLiteral("Сохранить изображение…"));
  const QAction* about = nullptr;
  const QAction* guide = nullptr;
  if (HelpOffered) {
    menu.addSeparator();
    guide = menu.addAction(QStringLiteral("Руководство\tF1"));
    about = menu.addAction(QStringLiteral("О программе…"));
  }
  const QAction* chosen = menu.exec(event->globalPos());
  if (chosen != nullptr && chosen == about) emit AboutRequested();
  if (chosen != nullptr && chosen == guide) emit GuideRequested();
  if (chosen == nullptr || chosen != save) return;
  const QString path =
      AskSavePath(this, objectName() + QStringLiteral(".png"), QStringLiteral("PNG (*.png)"));
  QString reason;
  if (!path.isEmpty() && !SaveImage(path, &reason)) ReportSaveFailure(this, path, reason);
}

}  // namespace necksim
