// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowGone.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWindow>
#include <utility>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define NECKSIM_HAVE_XCB 1
#endif

namespace necksim {

TWindowGoneWatch::TWindowGoneWatch(QWidget* window, std::function<void()> gone)
    : Window(window), Gone(std::move(gone)) {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

TWindowGoneWatch::~TWindowGoneWatch() {
  if (QCoreApplication* application = QCoreApplication::instance())
    application->removeNativeEventFilter(this);
}

bool TWindowGoneWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#ifdef NECKSIM_HAVE_XCB
  if (Reported || !Window || eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit marks an event sent by another client; a DestroyNotify is the server's own.
  if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
  const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
  const QWindow* handle = Window->windowHandle();
  if (handle == nullptr || destroyed->window != static_cast<xcb_window_t>(handle->winId()))
    return false;
  Reported = true;
  // Not from inside the platform's event dispatch: the handler closes windows.
  QTimer::singleShot(0, Window, Gone);
#else
  (void)eventType;
  (void)message;
#endif
  return false;
}

}  // namespace necksim
