// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's side of a running command. The command runs inside the button's click handler;
// once per loading cycle the core calls Repaint, which repaints the specimen picture and the notice
// board when they gained operations (at most once a screen refresh, about 16 ms). Every 50 ms it
// also lets the event loop run, with every user input swallowed except two, which ask the core to
// stop the command at the end of its cycle: Esc, and a close request of the main window from the
// window manager (its close box, Alt+F4). So the window stays painted and answers nothing but these
// while a command runs; the Close button stays inert.

#include <QElapsedTimer>
#include <QObject>
#include <vector>

#include "simulation/RepaintHost.h"

class QWidget;

namespace necksim {

class TPictureView;

class TCommandHost final : public QObject, public TRepaintHost {
  Q_OBJECT

 public:
  // `window` is the main window, whose close request stops the command.
  TCommandHost(QWidget* window, std::vector<TPictureView*> pictures, QObject* parent = nullptr);

  // Between Begin and End the application's input goes through this host and the busy cursor
  // shows. Begin clears both requests.
  void Begin();
  void End();
  bool Running() const { return Active; }
  // What asked to stop the last command: Esc, or a close request (the window closes after it).
  bool EscPressed() const { return Esc; }
  bool CloseRequested() const { return CloseWanted; }
  // A close request that did not come as an event (the window destroyed from outside): the
  // running command stops at the end of its cycle, and the window closes after it.
  void RequestClose();

  void Repaint(const TProgress& progress) override;
  // Quiet on the cycles whose repaint only counts down to the next clock read (most cycles of a
  // command): it shows and changes nothing then, and Esc and the close request are plain flags, so
  // the core runs those cycles as it runs a batch run's.
  bool RepaintIsQuiet() const override { return Active && UntilClock > 0; }
  bool StopRequested() override { return Esc || CloseWanted; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* Window;
  std::vector<TPictureView*> Pictures;
  QElapsedTimer SinceBegin;
  qint64 NextPaint = 0;   // ms since Begin at which the pictures are painted next
  qint64 NextEvents = 0;  // ms since Begin at which the event loop runs next
  // The clock is read once every `ClockStride` cycles (1 to MaxClockStride), adapted so that
  // reads fall about every ClockReadInterval; `UntilClock` counts the cycles down to the next.
  qint64 LastClockNs = 0;
  int ClockStride = 1;
  int UntilClock = 0;
  bool Active = false;
  bool Esc = false;
  bool CloseWanted = false;
};

}  // namespace necksim
