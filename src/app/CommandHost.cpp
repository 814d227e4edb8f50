// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandHost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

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
// A cycle of a long run takes about a microsecond, and a clock read costs a few per cent of that:
// the clock is read every so many cycles, their number adapted so that the reads come about
// every ClockReadInterval (ns). Paints and turns of the event loop are then at most that late,
// nothing next to their intervals; a slow cycle (a large board) brings the stride back to 1.
constexpr qint64 ClockReadInterval = 200'000;
constexpr int MaxClockStride = 1024;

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
  LastClockNs = 0;
  ClockStride = 1;
  UntilClock = 0;
  qApp->installEventFilter(this);
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TCommandHost::RequestClose() {
  if (Active) CloseWanted = true;
}

void TCommandHost::End() {
  if (!Active) return;
  QApplication::restoreOverrideCursor();
  qApp->removeEventFilter(this);
  Active = false;
}

// One clock read serves both intervals; during a command it is read only every ClockStride cycles.
void TCommandHost::Repaint(const TProgress&) {
  qint64 now = 0;
  if (Active) {
    if (UntilClock > 0) {
      --UntilClock;
      return;
    }
    const qint64 nowNs = SinceBegin.nsecsElapsed();
    const qint64 since = nowNs - LastClockNs;
    LastClockNs = nowNs;
    if (since < ClockReadInterval / 2 && ClockStride < MaxClockStride)
      ClockStride *= 2;
    else if (since > ClockReadInterval * 2 && ClockStride > 1)
      ClockStride /= 2;
    UntilClock = ClockStride - 1;
    now = nowNs / 1'000'000;
  }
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
  // has returned. Other windows' close requests are swallowed with the rest of the input. The
  // window manager's request (WM_DELETE_WINDOW: the close box, Alt+F4) reaches the widget's
  // platform window first, and only from there the widget: both count.
  if (event->type() == QEvent::Close &&
      (watched == Window || (Window->windowHandle() != nullptr &&
                             watched == static_cast<QObject*>(Window->windowHandle()))))
    CloseWanted = true;
  return true;
}

}  // namespace necksim
