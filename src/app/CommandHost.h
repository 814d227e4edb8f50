// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's side of a running command. The command runs inside the button's click handler;
// once per loading cycle the core calls Repaint, which repaints the specimen picture and the notice
// board when they gained operations. Every 50 ms it also lets the event loop run, with every user
// input swallowed except Esc, which asks the core to stop the command at the end of its cycle.
// So the window stays painted and answers nothing but Esc while a command runs.

#include <QElapsedTimer>
#include <QObject>
#include <vector>

#include "simulation/RepaintHost.h"

namespace necksim {

class TPictureView;

class TCommandHost final : public QObject, public TRepaintHost {
  Q_OBJECT

 public:
  explicit TCommandHost(std::vector<TPictureView*> pictures, QObject* parent = nullptr);

  // Between Begin and End the application's input goes through this host and the busy cursor
  // shows. Begin clears the stop request.
  void Begin();
  void End();
  bool Running() const { return Active; }

  void Repaint(const TProgress& progress) override;
  bool StopRequested() override { return Stop; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<TPictureView*> Pictures;
  QElapsedTimer SinceEvents;
  bool Active = false;
  bool Stop = false;
};

}  // namespace necksim
