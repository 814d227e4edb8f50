// SPDX-License-Identifier: GPL-3.0-or-later
#include "RealWindowTest.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "app/GlyphButton.h"
#include "simulation/Commands.h"

namespace necksim::testing {

namespace {
// A run of about 20 s in the window: the stop test off, a target and a neck rate never reached.
const QString LongRun = QStringLiteral("3,7=20000000;1,7=100;2,7=1e9");

QString WindowId(const QWidget& window) {
  return QString::number(static_cast<qulonglong>(window.winId()));
}

// Runs one of the X tools on the form's window and waits for it; true when it ran and succeeded.
bool RunTool(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.start(program, arguments);
  if (!tool.waitForFinished(10'000)) return false;
  return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// The command line that asks the window manager to close, or destroys, the window `id`.
QStringList ToolCommand(const QString& how, const QString& id) {
  if (how == QLatin1String("wmctrl -c")) return {"wmctrl", "-i", "-c", id};
  // The window manager closes the window that has the focus: the form is given it first (a
  // loaded machine may not have finished focusing it by the time the key comes).
  if (how == QLatin1String("Alt+F4"))
    return {"xdotool", "windowactivate", "--sync", id, "key", "--clearmodifiers", "alt+F4"};
  return {"xdotool", "windowclose", id};
}

// The form framed by the window manager and active, so that keys go to it.
void WaitUntilManaged(TForm1& form) {
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
}

// Starts the long run, has `how` close the window 300 ms into it, and waits for the run's end.
void RunAndCloseDuringIt(TShownForm& shown, const QString& how, bool& wasRunning, bool& toolRan) {
  TForm1& form = *shown.Form;
  shown.SetCells(LongRun);
  form.BitBtn2()->click();
  form.BitBtn3()->click();
  const QStringList command = ToolCommand(how, WindowId(form));
  QTimer::singleShot(300, &form, [&] {
    wasRunning = form.CommandRunning();
    toolRan = RunTool(command.front(), command.mid(1));
  });
  TModalCatcher catcher;
  form.BitBtn4()->click();
  QVERIFY(catcher.Boxes.empty());
}

void VerifyStoppedEarly(const TProgram& program) {
  const TPressRecord& press = program.Presses.back();
  QCOMPARE(press.Command, TCommand::Execute);
  QVERIFY(press.Run.has_value());
  QCOMPARE(press.Run->Repeats.size(), std::size_t{1});
  QCOMPARE(press.Run->Repeats[0].StopMessage,
           std::optional<std::string>("Расчёт прерван пользователем"));
  QVERIFY(press.Run->Repeats[0].LastCycle < 20'000'000);
}
}  // namespace

void TRealWindowTest::init() {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    QSKIP("needs an X server with a window manager (tests/app/real_window.sh starts them)");
}

void TRealWindowTest::CloseRequestEndsTheRunAndCloses_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("wmctrl -c") << "wmctrl -c";
  QTest::newRow("Alt+F4") << "Alt+F4";
}

// The title bar's close box sends the same WM_DELETE_WINDOW as these two.
void TRealWindowTest::CloseRequestEndsTheRunAndCloses() {
  QFETCH(QString, how);
  TShownForm shown;
  WaitUntilManaged(*shown.Form);
  bool wasRunning = false, toolRan = false;
  RunAndCloseDuringIt(shown, how, wasRunning, toolRan);
  QVERIFY(wasRunning);
  QVERIFY(toolRan);
  VerifyStoppedEarly(*shown.Program);
  QVERIFY(!shown.Form->isVisible());
}

void TRealWindowTest::ForcedDestroyClosesTheWindow_data() {
  QTest::addColumn<bool>("running");
  QTest::newRow("idle") << false;
  QTest::newRow("during a run") << true;
}

void TRealWindowTest::ForcedDestroyClosesTheWindow() {
  QFETCH(bool, running);
  TShownForm shown;
  WaitUntilManaged(*shown.Form);
  if (running) {
    bool wasRunning = false, toolRan = false;
    RunAndCloseDuringIt(shown, QStringLiteral("windowclose"), wasRunning, toolRan);
    QVERIFY(wasRunning);
    QVERIFY(toolRan);
    VerifyStoppedEarly(*shown.Program);
  } else {
    QVERIFY(RunTool("xdotool", {"windowclose", WindowId(*shown.Form)}));
  }
  QTRY_VERIFY(!shown.Form->isVisible());
}

}  // namespace necksim::testing
