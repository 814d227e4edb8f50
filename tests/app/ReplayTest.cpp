// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplayTest.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <variant>

#include "AppTestSupport.h"
#include "app/BoardGrid.h"
#include "app/ChartView.h"
#include "app/GlyphButton.h"
#include "app/PictureView.h"
#include "display/BoardCells.h"
#include "io/StateWriter.h"

namespace necksim::testing {

namespace {
using nlohmann::json;

// A file that cannot be opened gives an empty text, on which json::parse throws, so a missing file
// fails the test here.
json ReadJson(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

// These fields differ between two writings of the same state; the tests check that they are
// present and then leave them out of the comparison.
constexpr const char* ProvenanceFields[] = {"necksim_version", "created", "command_line"};

bool HasProvenance(const json& state) {
  return std::all_of(std::begin(ProvenanceFields), std::end(ProvenanceFields),
                     [&state](const char* field) { return state.contains(field); });
}

// Everything but the fields that say where and when the state was written.
std::string WithoutProvenance(json state) {
  // The state is taken by value, so the caller's copy keeps its fields. The json type sorts its
  // keys, so equal states give equal text whatever order they were written in.
  for (const char* field : ProvenanceFields) state.erase(field);
  return state.dump();
}

// The points every chart shows, series by series.
std::vector<int> GraphPoints(const TForm1& form, const TProgram& program) {
  // One flat list for all charts, enough to compare the whole window before and after a replay.
  // Charts are numbered from 1 on the form and from 0 in the program.
  std::vector<int> points;
  for (int number = 1; number <= static_cast<int>(ChartCount); ++number)
    for (int series = 0; series < program.Charts[number - 1].SeriesCount(); ++series)
      points.push_back(form.Chart(number)->GraphPointCount(series));
  return points;
}

json Set(TCellAddress cell, const char* text) {
  return {{"op", "set"}, {"column", cell.Column}, {"row", cell.Row}, {"text", text}};
}

// A null interrupt stands for a press that nobody stopped; a stopped one carries its repeat and
// cycle there.
json PressOf(const char* command) {
  return {{"op", "press"}, {"command", command}, {"interrupt", nullptr}};
}

// A state around its actions only, as the replay reads it (nothing a run writes is read).
std::string StateOfActions(const json& actions, const char* separator = ".") {
  json board = json::array();
  for (int row = 0; row < BoardRows; ++row) board.push_back(json::array({"", "", "", "", ""}));
  // The mode and the empty board only complete the format. The separator does matter: it decides
  // how the defaults are written and how typed numbers are read.
  return json{{"format", "necksim-state/1"},
              {"decimal_separator", separator},
              {"mode", -1},
              {"board", board},
              {"actions", actions}}
      .dump();
}

QString WriteStateOfActions(const QTemporaryDir& dir, const char* name, const json& actions,
                            const char* separator = ".") {
  const QString path = dir.filePath(QString::fromLatin1(name));
  // The temporary stream is destroyed at the end of this statement, so the file is complete when
  // its path is returned.
  std::ofstream(path.toStdString(), std::ios::binary) << StateOfActions(actions, separator);
  return path;
}

void Type(TShownForm& shown, TCellAddress cell, const QString& text) {
  shown.SetCell(cell.Column, cell.Row, text);
}

// A session of the window's own controls: typed cells, a dragged row, the mode selector, a rate
// series of two repeats, then a run stopped by Esc in its first repeat.
void Session(TShownForm& shown) {
  TForm1& form = *shown.Form;
  TBoardGrid* grid = form.StringGrid1();
  Type(shown, Cells::CycleLimit, QStringLiteral("300"));
  grid->MoveRow(7, 2);
  form.BitBtn2()->click();  // reads row 1, which the move left in place
  // Takes the row with the cycle limit back to its place before the later presses read it.
  grid->MoveRow(2, 7);
  QTest::mouseClick(form.ModeItem(0), Qt::LeftButton);
  Type(shown, Cells::RepeatCount, QStringLiteral("2"));
  form.BitBtn3()->click();
  form.BitBtn4()->click();
  // Ends only this helper when it fails, which is why the caller asks currentTestFailed
  // afterwards.
  QCOMPARE(shown.Program->Presses.back().Run->Repeats.size(), std::size_t{2});

  // These three limits keep the next run from ending by itself within the test's time, so that Esc
  // is what stops it.
  Type(shown, Cells::CycleLimit, QStringLiteral("100000000"));
  Type(shown, Cells::ElongationTarget, QStringLiteral("100"));
  Type(shown, Cells::NeckRateLimit, QStringLiteral("1e9"));
  // Must be set up before the click, which returns only when the run is over; the timer fires from
  // the events handled during the run. The posted event belongs to Qt, which deletes it.
  QTimer::singleShot(150, &form, [&form] {
    QCoreApplication::postEvent(&form,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  // Has to exist before the press, since the box appears while click is still running.
  TModalCatcher catcher;
  form.BitBtn4()->click();
  QCOMPARE(catcher.Boxes.size(), std::size_t{1});
  // The last row moved stays moved: the replay must leave its height with it.
  grid->MoveRow(5, 4);
}
}  // namespace

// Saves a session's state, replays it in the batch program and in the same window, and requires
// the same state from both, apart from the provenance fields.
void TWindowReplayTest::AWindowStateReplaysInTheBatchAndInTheWindow() {
  TShownForm shown;
  Session(shown);
  if (QTest::currentTestFailed()) return;
  QTemporaryDir dir;
  const QString saved = dir.filePath(QStringLiteral("window.json"));
  QVERIFY(shown.Form->SaveStateTo(saved));
  const json expected = ReadJson(saved);
  QVERIFY(expected["command_line"].is_null());
  // Taken now because the same window is changed and replayed further down.
  const std::vector<int> shownBefore = GraphPoints(*shown.Form, *shown.Program);

  // The Esc press records where it ended: the first repeat's last cycle.
  const json& actions = expected["actions"];
  // The session ends with a moved row, so the stopped press is the last action but one.
  const json& lastPress = actions[actions.size() - 2];
  QVERIFY(lastPress["op"] == "press");
  const json& repeats = expected["presses"].back()["run"]["repeats"];
  QCOMPARE(repeats.size(), std::size_t{1});
  QVERIFY(repeats[0]["StopCode"] == "interrupted");
  // Repeats are counted from 1 in the record: a stop in the first repeat gives 1 together with
  // that repeat's LastCycle.
  QCOMPARE(lastPress["interrupt"].dump(),
           (json{{"repeat", 1}, {"cycle", repeats[0]["LastCycle"]}}).dump());
  // Beyond 300, the limit of the earlier run, so this run did use the new limit.
  QVERIFY(repeats[0]["LastCycle"].get<int>() > 300);
  std::vector<std::string> ops;
  // The counts follow from Session: five typed cells, the row moved there, back and once more, one
  // mode, and four presses, two of them on BitBtn4.
  for (const json& action : actions) ops.push_back(action["op"].get<std::string>());
  QCOMPARE(std::count(ops.begin(), ops.end(), "set"), std::ptrdiff_t{5});
  QCOMPARE(std::count(ops.begin(), ops.end(), "move_row"), std::ptrdiff_t{3});
  QCOMPARE(std::count(ops.begin(), ops.end(), "mode"), std::ptrdiff_t{1});
  QCOMPARE(std::count(ops.begin(), ops.end(), "press"), std::ptrdiff_t{4});

  // The batch program replays it to the same state.
  const QString batch = dir.filePath(QStringLiteral("batch.json"));
  QProcess necksim;
  necksim.start(QStringLiteral(NECKSIM_BATCH_PROGRAM),
                {QStringLiteral("--replay"), saved, QStringLiteral("--json"), batch});
  // The batch program runs the whole session again, the long run up to its recorded cycle
  // included, hence the two minutes.
  QVERIFY(necksim.waitForFinished(120000));
  QCOMPARE(necksim.exitStatus(), QProcess::NormalExit);
  QCOMPARE(necksim.exitCode(), 0);
  const json replayed = ReadJson(batch);
  // Checked before the fields are removed, because erasing a missing key passes without an error.
  QVERIFY(HasProvenance(replayed) && HasProvenance(expected));
  QVERIFY(WithoutProvenance(replayed) == WithoutProvenance(expected));

  // So does "Воспроизвести…" in the same window, which starts its program afresh.
  Type(shown, Cells::Heterogeneity, QStringLiteral("77"));
  shown.Form->BitBtn2()->click();
  {
    TModalCatcher catcher;
    QCOMPARE(shown.Form->ReplayFrom(saved), QString());
    // Prints the text of an unexpected box before the next check ends the test.
    for (const TSeenBox& box : catcher.Boxes) qWarning() << box.Text;
    QVERIFY(catcher.Boxes.empty());
  }
  const QString again = dir.filePath(QStringLiteral("again.json"));
  QVERIFY(shown.Form->SaveStateTo(again));
  QVERIFY(WithoutProvenance(ReadJson(again)) == WithoutProvenance(expected));
  // Every view shows the replayed program.
  for (int row = 0; row < BoardRows; ++row)
    for (int column = 0; column < BoardColumns; ++column)
      QCOMPARE(shown.Cell(column, row),
               QString::fromStdString(shown.Program->Board.Cell(column, row)));
  // The 15-pixel row was moved from 5 to 4 at the end of the session and took its height along;
  // the move from 7 to 2 and back leaves no trace.
  for (int row = 0; row < BoardRows; ++row)
    QCOMPARE(shown.Form->StringGrid1()->RowHeight(row), row == 4 ? 15 : 16);
  QVERIFY(shown.Form->ModeItem(0)->isChecked());
  QCOMPARE(GraphPoints(*shown.Form, *shown.Program), shownBefore);
  // The views have painted as many operations as the program's pictures hold, so none of the
  // replayed drawing is left out.
  QCOMPARE(shown.Form->Image2()->PaintedCount(), shown.Program->Image2.Operations().size());
  QCOMPARE(shown.Form->Image1()->PaintedCount(), shown.Program->Image1.Operations().size());
}

void TWindowReplayTest::AStopRequestEndsTheReplay_data() {
  QTest::addColumn<bool>("close");  // a close request of the window instead of Esc
  QTest::newRow("Esc") << false;
  QTest::newRow("close request") << true;
}

// The request arrives in the sixth of seven actions. Both ways of stopping must leave the program
// in the same condition; they differ in the message box and in whether the window stays open.
void TWindowReplayTest::AStopRequestEndsTheReplay() {
  QFETCH(bool, close);
  TShownForm shown;
  TForm1& form = *shown.Form;
  // A run that would last over a million cycles, then one more cell, which the stopped replay
  // never reaches.
  QTemporaryDir dir;
  const QString path = WriteStateOfActions(
      dir, "long.json",
      {Set(Cells::CycleLimit, "100000000"), Set(Cells::ElongationTarget, "100"),
       Set(Cells::NeckRateLimit, "1e9"), PressOf("heterogeneity"), PressOf("curve"),
       PressOf("execute"), Set(Cells::Heterogeneity, "never")});

  bool running = false;
  // Fires while ReplayFrom is still handling events. It may refer to the local variables because
  // ReplayFrom returns only after the run has stopped.
  QTimer::singleShot(150, &form, [&] {
    // Shows that the request came during the run; otherwise the test would pass without stopping
    // anything.
    running = form.CommandRunning();
    QCoreApplication::postEvent(
        &form, close ? static_cast<QEvent*>(new QCloseEvent)
                     : new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  TModalCatcher catcher;
  // A stopped replay is not a failed load, so no problem is returned.
  QCOMPARE(form.ReplayFrom(path), QString());
  QVERIFY(running);
  QVERIFY(!form.CommandRunning());
  // The busy cursor must be gone after an early end too.
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  // Esc says where the replay stopped; a close request closes the window without a word.
  QCOMPARE(form.isVisible(), !close);
  if (close) {
    QVERIFY(catcher.Boxes.empty());
  } else {
    QCOMPARE(catcher.Boxes.size(), std::size_t{1});
    QCOMPARE(catcher.Boxes[0].Icon, QMessageBox::Information);
    QVERIFY2(catcher.Boxes[0].Text.contains(QStringLiteral("6 из 7")),
             qPrintable(catcher.Boxes[0].Text));
  }
  // The press ended where the request stopped it and records that; the last action never ran.
  QCOMPARE(shown.Program->Actions.size(), std::size_t{6});
  // std::get throws when the last action is not a press, which would fail the test here.
  const auto& press = std::get<TPressCommand>(shown.Program->Actions.back());
  QVERIFY(press.Interrupt.has_value());
  // The recorded cycle is the last one the run completed, so a replay of this state can stop at
  // the same place.
  QCOMPARE(press.Interrupt->Cycle, shown.Program->Presses.back().Run->Repeats.back().LastCycle);
  QVERIFY(shown.Cell(Cells::Heterogeneity.Column, Cells::Heterogeneity.Row) != "never");
  // What ran before the stop is kept: the first action's value is still on the board.
  QCOMPARE(shown.Cell(Cells::CycleLimit.Column, Cells::CycleLimit.Row), "100000000");
}

void TWindowReplayTest::ReplayedErrorsShowInOneBox() {
  TShownForm shown;
  QTemporaryDir dir;
  // The comma from the start: the defaults are written with it, and "2,5" is a number.
  const QString path = WriteStateOfActions(
      dir, "errors.json",
      {Set(Cells::LoadingRate, "x"), PressOf("heterogeneity"), PressOf("curve"), PressOf("execute"),
       Set(Cells::LoadingRate, "2,5"), Set(Cells::SectionCount, "z"), PressOf("heterogeneity")},
      ",");
  TModalCatcher catcher;
  // A press that fails does not end the replay: the actions after it still run, and the result is
  // empty because the file itself was good.
  QCOMPARE(shown.Form->ReplayFrom(path), QString());
  QCOMPARE(shown.Program->Board.DecimalSeparator(), ',');
  QCOMPARE(shown.Cell(Cells::ElongationTarget.Column, Cells::ElongationTarget.Row), "0,5");
  QCOMPARE(catcher.Boxes.size(), std::size_t{1});
  QCOMPARE(catcher.Boxes[0].Icon, QMessageBox::Critical);
  const QStringList lines = catcher.Boxes[0].Text.split('\n');
  // One heading and one line for each failed press. Actions are counted from 1: the third press is
  // action 4 and fails on "x"; the cell is then corrected, and the press in action 7 fails on "z".
  QCOMPARE(lines.size(), 3);
  QVERIFY2(lines[1].startsWith(QStringLiteral("действие 4, «Исполнить»: 'x' is not a valid "
                                              "floating point value")),
           qPrintable(lines[1]));
  QVERIFY2(lines[2].startsWith(QStringLiteral("действие 7, «Неоднородн-ть образца»: 'z' is not "
                                              "a valid integer value")),
           qPrintable(lines[2]));
  // The last press's faulty cell is the current one, as after a pressed button.
  const QModelIndex current = shown.Form->StringGrid1()->currentIndex();
  // Column and row are packed into a QPoint so that one comparison reports both.
  QCOMPARE(QPoint(current.column(), current.row()),
           QPoint(Cells::SectionCount.Column, Cells::SectionCount.Row));
}

// Compares the program's full state before and after each refusal, so a replay that had begun to
// change anything would be noticed.
void TWindowReplayTest::FilesThatCannotBeReplayedChangeNothing() {
  TShownForm shown;
  // Gives the program a content that differs from a fresh start, so that a reset would show.
  Type(shown, Cells::RepeatCount, QStringLiteral("4"));
  shown.Form->BitBtn2()->click();
  std::ostringstream before;
  // The fixed provenance makes two writings of an unchanged program equal to the byte.
  WriteStateJson(*shown.Program, before, {"2026-01-01T00:00:00Z", std::nullopt});

  QTemporaryDir dir;
  struct TCase {
    const char* Name;
    std::string Content;
    const char* Mentions;
  };
  json withoutActions = json::parse(StateOfActions(json::array()));
  withoutActions.erase("actions");
  // The files fail at different stages: another format, a state without actions, JSON cut short,
  // and an unknown second action. In the last one the first action is valid, yet it must not be
  // carried out either.
  const TCase cases[] = {
      {"run.json", R"({"format": "necksim-run/1"})", "файл расчёта"},
      {"old.json", withoutActions.dump(), "не содержит действий"},
      {"cut.json", R"({"format": "necksim-state/1", "actions": [)", "cut.json"},
      {"odd.json", StateOfActions({{{"op", "defaults"}}, {{"op", "paste"}}}),
       "action 2: unknown op 'paste'"},
  };
  for (const TCase& item : cases) {
    const QString path = dir.filePath(QString::fromLatin1(item.Name));
    // The stream's state is tested after the write, and the temporary closes the file at the end
    // of the statement, before the replay reads it.
    QVERIFY(std::ofstream(path.toStdString(), std::ios::binary) << item.Content);
    const QString problem = shown.Form->ReplayFrom(path);
    QVERIFY2(problem.contains(QString::fromUtf8(item.Mentions)), qPrintable(problem));
    QVERIFY(problem.contains(QString::fromLatin1(item.Name)));
    // The problem has to fit on one line, even where it carries a parser's message.
    QVERIFY(!problem.contains(QLatin1Char('\n')));
    std::ostringstream after;
    WriteStateJson(*shown.Program, after, {"2026-01-01T00:00:00Z", std::nullopt});
    QVERIFY2(after.str() == before.str(), item.Name);
  }
  // The grid, too, still shows the typed value, not only the program behind it.
  QCOMPARE(shown.Cell(Cells::RepeatCount.Column, Cells::RepeatCount.Row), QStringLiteral("4"));
}

}  // namespace necksim::testing
