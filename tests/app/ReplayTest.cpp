// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplayTest.h"

#include <QKeyEvent>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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

json ReadJson(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

constexpr const char* ProvenanceFields[] = {"necksim_version", "created", "command_line"};

bool HasProvenance(const json& state) {
  return std::all_of(std::begin(ProvenanceFields), std::end(ProvenanceFields),
                     [&state](const char* field) { return state.contains(field); });
}

// Everything but the fields that say where and when the state was written.
std::string WithoutProvenance(json state) {
  for (const char* field : ProvenanceFields) state.erase(field);
  return state.dump();
}

// The points every chart shows, series by series.
std::vector<int> GraphPoints(const TForm1& form, const TProgram& program) {
  std::vector<int> points;
  for (int number = 1; number <= 4; ++number)
    for (int series = 0; series < program.Charts[number - 1].SeriesCount(); ++series)
      points.push_back(form.Chart(number)->GraphPointCount(series));
  return points;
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
  grid->MoveRow(2, 7);
  QTest::mouseClick(form.ModeItem(0), Qt::LeftButton);
  Type(shown, Cells::RepeatCount, QStringLiteral("2"));
  form.BitBtn3()->click();
  form.BitBtn4()->click();
  QCOMPARE(shown.Program->Presses.back().Run->Repeats.size(), std::size_t{2});

  Type(shown, Cells::CycleLimit, QStringLiteral("100000000"));
  Type(shown, Cells::ElongationTarget, QStringLiteral("100"));
  Type(shown, Cells::NeckRateLimit, QStringLiteral("1e9"));
  QTimer::singleShot(150, &form, [&form] {
    QCoreApplication::postEvent(&form,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  TModalCatcher catcher;
  form.BitBtn4()->click();
  QCOMPARE(catcher.Boxes.size(), std::size_t{1});
  // The last row moved stays moved: the replay must leave its height with it.
  grid->MoveRow(5, 4);
}
}  // namespace

void TWindowReplayTest::AWindowStateReplaysInTheBatchAndInTheWindow() {
  TShownForm shown;
  Session(shown);
  if (QTest::currentTestFailed()) return;
  QTemporaryDir dir;
  const QString saved = dir.filePath(QStringLiteral("window.json"));
  QVERIFY(shown.Form->SaveStateTo(saved));
  const json expected = ReadJson(saved);
  QVERIFY(expected["command_line"].is_null());
  const std::vector<int> shownBefore = GraphPoints(*shown.Form, *shown.Program);

  // The Esc press records where it ended: the first repeat's last cycle.
  const json& actions = expected["actions"];
  const json& lastPress = actions[actions.size() - 2];
  QVERIFY(lastPress["op"] == "press");
  const json& repeats = expected["presses"].back()["run"]["repeats"];
  QCOMPARE(repeats.size(), std::size_t{1});
  QVERIFY(repeats[0]["StopCode"] == "interrupted");
  QCOMPARE(lastPress["interrupt"].dump(),
           (json{{"repeat", 1}, {"cycle", repeats[0]["LastCycle"]}}).dump());
  QVERIFY(repeats[0]["LastCycle"].get<int>() > 300);
  std::vector<std::string> ops;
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
  QVERIFY(necksim.waitForFinished(120000));
  QCOMPARE(necksim.exitStatus(), QProcess::NormalExit);
  QCOMPARE(necksim.exitCode(), 0);
  const json replayed = ReadJson(batch);
  QVERIFY(HasProvenance(replayed) && HasProvenance(expected));
  QVERIFY(WithoutProvenance(replayed) == WithoutProvenance(expected));

  // So does "Воспроизвести…" in the same window, which starts its program afresh.
  Type(shown, Cells::Heterogeneity, QStringLiteral("77"));
  shown.Form->BitBtn2()->click();
  {
    TModalCatcher catcher;
    QCOMPARE(shown.Form->ReplayFrom(saved), QString());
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
  for (int row = 0; row < BoardRows; ++row)
    QCOMPARE(shown.Form->StringGrid1()->RowHeight(row), row == 4 ? 15 : 16);
  QVERIFY(shown.Form->ModeItem(0)->isChecked());
  QCOMPARE(GraphPoints(*shown.Form, *shown.Program), shownBefore);
  QCOMPARE(shown.Form->Image2()->PaintedCount(), shown.Program->Image2.Operations().size());
  QCOMPARE(shown.Form->Image1()->PaintedCount(), shown.Program->Image1.Operations().size());
}

void TWindowReplayTest::EscStopsTheReplayAtTheEndOfACycle() {
  TShownForm shown;
  TForm1& form = *shown.Form;
  // A state around its actions only: a run that would last over a million cycles, then one more
  // cell, which the stopped replay never reaches.
  json board = json::array();
  for (int row = 0; row < BoardRows; ++row) board.push_back(json::array({"", "", "", "", ""}));
  const json set = {{"op", "set"}, {"column", 3}, {"row", 7}, {"text", "100000000"}};
  json state = {
      {"format", "necksim-state/1"}, {"decimal_separator", "."}, {"mode", -1}, {"board", board}};
  state["actions"] =
      json::array({set,
                   {{"op", "set"}, {"column", 1}, {"row", 7}, {"text", "100"}},
                   {{"op", "set"}, {"column", 2}, {"row", 7}, {"text", "1e9"}},
                   {{"op", "press"}, {"command", "heterogeneity"}, {"interrupt", nullptr}},
                   {{"op", "press"}, {"command", "curve"}, {"interrupt", nullptr}},
                   {{"op", "press"}, {"command", "execute"}, {"interrupt", nullptr}},
                   {{"op", "set"}, {"column", 2}, {"row", 1}, {"text", "never"}}});
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("long.json"));
  QVERIFY(std::ofstream(path.toStdString(), std::ios::binary) << state.dump());

  bool running = false;
  QTimer::singleShot(150, &form, [&] {
    running = form.CommandRunning();
    QCoreApplication::postEvent(&form,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  TModalCatcher catcher;
  QCOMPARE(form.ReplayFrom(path), QString());
  QVERIFY(running);
  QVERIFY(!form.CommandRunning());
  QCOMPARE(catcher.Boxes.size(), std::size_t{1});
  QCOMPARE(catcher.Boxes[0].Icon, QMessageBox::Information);
  QVERIFY2(catcher.Boxes[0].Text.contains(QStringLiteral("6 из 7")),
           qPrintable(catcher.Boxes[0].Text));
  // The press ended where Esc stopped it, and says so; the last action was not performed.
  QCOMPARE(shown.Program->Actions.size(), std::size_t{6});
  const TAction& press = shown.Program->Actions.back();
  QVERIFY(press.Interrupt.has_value());
  QCOMPARE(press.Interrupt->Cycle, shown.Program->Presses.back().Run->Repeats.back().LastCycle);
  QVERIFY(shown.Cell(2, 1) != QStringLiteral("never"));
  QCOMPARE(shown.Cell(3, 7), QStringLiteral("100000000"));
}

void TWindowReplayTest::FilesThatCannotBeReplayedChangeNothing() {
  TShownForm shown;
  Type(shown, Cells::RepeatCount, QStringLiteral("4"));
  shown.Form->BitBtn2()->click();
  std::ostringstream before;
  WriteStateJson(*shown.Program, before, {"2026-01-01T00:00:00Z", std::nullopt});

  QTemporaryDir dir;
  const std::string board = R"([["","","","",""],["","","","",""],["","","","",""],
      ["","","","",""],["","","","",""],["","","","",""],["","","","",""],["","","","",""],
      ["","","","",""],["","","","",""],["","","","",""],["","","","",""]])";
  struct TCase {
    const char* Name;
    std::string Content;
    const char* Mentions;
  };
  const TCase cases[] = {
      {"run.json", R"({"format": "necksim-run/1"})", "файл расчёта"},
      {"old.json",
       R"({"format": "necksim-state/1", "decimal_separator": ".", "mode": -1, "board": )" + board +
           "}",
       "не содержит действий"},
      {"cut.json", R"({"format": "necksim-state/1", "actions": [)", "cut.json"},
      {"odd.json",
       R"({"format": "necksim-state/1", "decimal_separator": ".", "mode": -1, "board": )" + board +
           R"(, "actions": [{"op": "defaults"}, {"op": "paste"}]})",
       "action 2: unknown op 'paste'"},
  };
  for (const TCase& item : cases) {
    const QString path = dir.filePath(QString::fromLatin1(item.Name));
    QVERIFY(std::ofstream(path.toStdString(), std::ios::binary) << item.Content);
    const QString problem = shown.Form->ReplayFrom(path);
    QVERIFY2(problem.contains(QString::fromUtf8(item.Mentions)), qPrintable(problem));
    QVERIFY(problem.contains(QString::fromLatin1(item.Name)));
    QVERIFY(!problem.contains(QLatin1Char('\n')));
    std::ostringstream after;
    WriteStateJson(*shown.Program, after, {"2026-01-01T00:00:00Z", std::nullopt});
    QVERIFY2(after.str() == before.str(), item.Name);
  }
  QCOMPARE(shown.Cell(Cells::RepeatCount.Column, Cells::RepeatCount.Row), QStringLiteral("4"));
}

}  // namespace necksim::testing
