// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PictureView.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "app/Dialogs.h"
#include "app/Look.h"
#include "app/SaveFile.h"
#include "app/TextMeasures.h"

namespace necksim {

namespace {
// A text operation: an opaque box exactly as large as the text, (X, Y) its top left corner, and
// the text on it. `box` is that box (QFontMetrics::horizontalAdvance wide, height() high).
QRect TextBox(TTextMeasures& measures, const TDrawOp& op, const QString& text) {
  return QRect(op.X, op.Y, measures.Advance(text), measures.Metrics().height());
}

void Apply(QPainter& painter, const QFontMetrics& metrics, const TDrawOp& op, const QString& text,
           const QRect& box) {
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
  painter.fillRect(box, brush);
  painter.setPen(Qt::black);
  painter.drawText(op.X, op.Y + metrics.ascent(), text);
}

// The operations [first, end) of a picture as a sync paints them: the texts with their boxes,
// and which of them need not be painted because a later one paints over every pixel they touch.
// That is a text whose box and ink (QFontMetrics::boundingRect, which covers at least the pixels
// the text sets) lie inside the opaque box of a later text (brushes are opaque): the operations
// between change no pixel outside that later box that the hidden text touched, so the canvas
// after all of them is the same. The notice board gains a progress text every 100 cycles, always
// at the same place; a paint during a long run meets a hundred of them, of which only the last
// shows. Texts are hidden only when `mayHide` (a pixel ratio of 1, where the metrics are the
// canvas's pixels).
struct TPending {
  std::vector<QString> Texts;
  std::vector<QRect> Boxes;
  std::vector<bool> Hidden;
};

TPending Measure(const std::vector<TDrawOp>& ops, std::size_t first, TTextMeasures& measures,
                 bool mayHide) {
  const std::size_t count = ops.size() - first;
  TPending pending{std::vector<QString>(count), std::vector<QRect>(count),
                   std::vector<bool>(count, false)};
  // The distinct boxes of the later texts, latest first; a few are enough for texts that keep
  // their place.
  constexpr std::size_t MaxCovers = 4;
  std::vector<QRect> covers;
  for (std::size_t k = count; k-- > 0;) {
    const TDrawOp& op = ops[first + k];
    if (op.Kind != TDrawKind::Text) continue;
    const QString& text = pending.Texts[k] = QString::fromStdString(op.Text);
    const QRect& box = pending.Boxes[k] = TextBox(measures, op, text);
    if (!mayHide) continue;
    const auto containing = [](const QRect& inner) {
      return [&inner](const QRect& cover) { return cover.contains(inner); };
    };
    if (std::any_of(covers.begin(), covers.end(), containing(box))) {
      const QRect ink = measures.Ink(text).translated(op.X, op.Y + measures.Metrics().ascent());
      if (ink.isEmpty() || std::any_of(covers.begin(), covers.end(), containing(ink))) {
        pending.Hidden[k] = true;
        continue;  // its box lies inside a cover already
      }
    }
    if (box.isEmpty() || std::find(covers.begin(), covers.end(), box) != covers.end()) continue;
    if (covers.size() == MaxCovers) covers.pop_back();
    covers.insert(covers.begin(), box);
  }
  return pending;
}
}  // namespace

TPictureView::TPictureView(const TPicture& picture, QWidget* parent)
    : QWidget(parent), Picture(picture), PaintedClears(picture.Clears()) {
  setFixedSize(picture.Width(), picture.Height());
  setFocusPolicy(Qt::NoFocus);
}

bool TPictureView::Sync() {
  const auto& ops = Picture.Operations();
  bool cleared = false;
  if (Picture.Clears() != PaintedClears) {
    // The program started again: nothing painted so far belongs to the picture any more.
    PaintedClears = Picture.Clears();
    Image = QImage();
    Painted = 0;
    cleared = true;
  }
  const qreal ratio = devicePixelRatioF();
  if (!Image.isNull() && Image.devicePixelRatio() != ratio) {
    Image = QImage();  // moved to a screen of another pixel ratio: paint everything anew
    Painted = 0;
  }
  if (ops.size() <= Painted) return cleared;
  if (Image.isNull()) {
    Image = QImage(QSize(Picture.Width(), Picture.Height()) * ratio, QImage::Format_RGB32);
    Image.setDevicePixelRatio(ratio);
    Image.fill(Qt::white);
  }
  QPainter painter(&Image);
  painter.setFont(WindowFont());
  TTextMeasures& measures = TTextMeasures::Of(painter.font(), Image);
  const QFontMetrics& metrics = measures.Metrics();
  const TPending pending = Measure(ops, Painted, measures, ratio == 1);
  for (std::size_t k = 0; k < pending.Hidden.size(); ++k) {
    if (pending.Hidden[k])
      ++LeftOut;
    else
      Apply(painter, metrics, ops[Painted + k], pending.Texts[k], pending.Boxes[k]);
  }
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
