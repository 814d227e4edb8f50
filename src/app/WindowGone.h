// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Notices that a top-level window was destroyed from outside the program (xdotool windowclose,
// a client killer: XDestroyWindow on the X server), which Qt does not report: the widget would
// think itself shown, and the application would run on without a window. On the xcb platform a
// native event filter watches for the window's DestroyNotify; elsewhere it does nothing.

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace necksim {

class TWindowGoneWatch final : public QAbstractNativeEventFilter {
 public:
  // `gone` is called once, from the event loop, when `window`'s native window was destroyed.
  TWindowGoneWatch(QWidget* window, std::function<void()> gone);
  ~TWindowGoneWatch() override;
  TWindowGoneWatch(const TWindowGoneWatch&) = delete;
  TWindowGoneWatch& operator=(const TWindowGoneWatch&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  QPointer<QWidget> Window;
  std::function<void()> Gone;
  bool Reported = false;
};

}  // namespace necksim
