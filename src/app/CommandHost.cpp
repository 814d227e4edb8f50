// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandHost.h"

#include <QApplication>
#include <QKeyEvent>

#include "app/PictureView.h"

namespace necksim {

namespace {
constexpr qint64 EventInterval = 50;  // ms between two turns of the event loop during a command
// ms between two paints of the pictures during a command: about a screen refresh. A cycle takes
// microseconds, and the notice board gains a progress text every 100 cycles; painting each one
// (text shaping, the widget's repaint) cost more than the cycles themselves, and no screen shows
// more than one frame in this time. The operations of the cycles between are painted together,
// in order, so the picture is the same; the command's end paints what is left.
constexpr qint64 PaintInterval = 16;

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::Close:
    case QEvent::DragEnter:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}
}  // namespace

TCommandHost::TCommandHost(QWidget* window, std::vector<TPictureView*> pictures, QObject* parent)
    : QObject(parent), Window(window), Pictures(std::move(pictures)) {}

void TCommandHost::Begin() {
  Active = true;
  Esc = false;
  CloseWanted = false;
  SinceBegin.start();
  NextPaint = 0;
  NextEvents = EventInterval;
  qApp->installEventFilter(this);
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TCommandHost::End() {
  if (!Active) return;
  QApplication::restoreOverrideCursor();
  qApp->removeEventFilter(this);
  Active = false;
}

// One clock read per cycle serves both intervals.
void TCommandHost::Repaint(const TProgress&) {
  const qint64 now = Active ? SinceBegin.elapsed() : 0;
  if (!Active || now >= NextPaint) {
    for (TPictureView* picture : Pictures)
      if (picture->Sync()) picture->repaint();
    NextPaint = now + PaintInterval;
  }
  if (Active && now >= NextEvents) {
    QCoreApplication::processEvents();
    NextEvents = SinceBegin.elapsed() + EventInterval;
  }
}

bool TCommandHost::eventFilter(QObject* watched, QEvent* event) {
  if (!IsUserInput(event->type())) return false;
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    Esc = true;
  // Only the main window's close request stops the command; the window closes once the command
  // has returned. Other windows' close requests are swallowed with the rest of the input.
  if (event->type() == QEvent::Close && watched == Window) CloseWanted = true;
  return true;
}

}  // namespace necksim
