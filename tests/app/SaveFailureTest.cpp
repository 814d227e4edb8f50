// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaveFailureTest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "../support/FileSizeLimit.h"
#include "AppTestSupport.h"
#include "app/ChartView.h"
#include "app/GlyphButton.h"
#include "app/PictureView.h"

namespace necksim::testing {

namespace {
using support::TFileSizeLimit;

// An empty result stands both for an empty file and for one that cannot be opened, so a comparison
// with "previous" also fails when the file has gone.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns from this helper alone: if the file cannot be opened the test is marked failed,
// yet the caller runs on.
void WriteOld(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("previous");
}

// Everything in `directory`, hidden files included.
QStringList Entries(const QString& directory) {
  return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
}  // namespace

void TSaveFailureTest::CtrlSOntoAnUnwritablePathShowsTheErrorAndKeepsTheOldFile() {
  TShownForm shown;
  shown.Form->BitBtn2()->click();
  QTemporaryDir directory;
  const QString path = directory.filePath(QStringLiteral("necksim-state.json"));  // as suggested
  WriteOld(path);

  // Both helpers must exist before the key press, because the file dialog and the message boxes
  // come up while keyClick is still running.
  TFileDialogAnswer dialog(path);
  TModalCatcher catcher(QMessageBox::Yes);  // yes to replacing the file, then the error
  {
    // The limit lives for this block only, so it covers the save and is gone before the checks and
    // the second save below.
    TFileSizeLimit limit(1024);
    QTest::keyClick(shown.Form.get(), Qt::Key_S, Qt::ControlModifier);
  }
  QCOMPARE(dialog.Seen, 1);
  QVERIFY(!catcher.Boxes.empty());
  // The question about replacing the file comes first, so the error is the last box; back() needs
  // the check above that there is one.
  const TSeenBox& error = catcher.Boxes.back();
  QCOMPARE(error.Icon, QMessageBox::Critical);
  QCOMPARE(error.Text, QStringLiteral("Не удалось записать файл %1\nFile too large").arg(path));
  QCOMPARE(ReadAll(path), QByteArray("previous"));
  // Hidden files are listed too, so a temporary left under a dotted name would fail this.
  QCOMPARE(Entries(directory.path()), QStringList{QStringLiteral("necksim-state.json")});

  // The same save without the limit replaces the file.
  TModalCatcher quiet(QMessageBox::Yes);
  shown.Form->activateWindow();  // the closed boxes leave no window active
  QVERIFY(QTest::qWaitForWindowActive(shown.Form.get()));
  QTest::keyClick(shown.Form.get(), Qt::Key_S, Qt::ControlModifier);
  // The same dialog object answers both saves and its count runs on: 1 after the failed save, 2
  // now.
  QCOMPARE(dialog.Seen, 2);
  QVERIFY(ReadAll(path).contains("necksim-state/1"));
  QCOMPARE(Entries(directory.path()), QStringList{QStringLiteral("necksim-state.json")});
}

namespace {
enum class TExport { State, ChartCsv, ChartImage, Picture };

bool Save(TForm1& form, TExport what, const QString& path, QString* reason) {
  switch (what) {
    case TExport::State:
      return form.SaveStateTo(path, reason);
    case TExport::ChartCsv:
      return form.Chart(1)->ExportCsv(path, reason);
    case TExport::ChartImage:
      return form.Chart(1)->SaveImage(path, reason);
    case TExport::Picture:
      return form.Image1()->SaveImage(path, reason);
  }
  // Reached only by a value outside the enumeration, as each case above returns.
  return false;
}
}  // namespace

void TSaveFailureTest::EveryExportKeepsTheOldFile_data() {
  QTest::addColumn<QString>("name");
  // A TExport travels through the table as an int, and the test casts it back before calling Save.
  QTest::addColumn<int>("what");
  QTest::addColumn<QString>("why");
  QTest::newRow("state JSON") << "state.json" << int(TExport::State) << "File too large";
  QTest::newRow("chart CSV") << "Chart1.csv" << int(TExport::ChartCsv) << "File too large";
  QTest::newRow("chart PNG") << "Chart1.png" << int(TExport::ChartImage) << "File too large";
  QTest::newRow("chart PDF") << "Chart1.pdf" << int(TExport::ChartImage) << "File too large";
  QTest::newRow("picture PNG") << "Image1.png" << int(TExport::Picture) << "File too large";
}

void TSaveFailureTest::EveryExportKeepsTheOldFile() {
  QFETCH(QString, name);
  QFETCH(int, what);
  const auto save = [&](TForm1& form, const QString& file, QString* why) {
    return Save(form, static_cast<TExport>(what), file, why);
  };
  TShownForm shown;
  shown.Form->BitBtn2()->click();
  shown.Form->BitBtn3()->click();
  QTemporaryDir directory;
  const QString path = directory.filePath(name);
  WriteOld(path);
  QString reason;
  bool saved = true;
  {
    TFileSizeLimit limit(512);
    saved = save(*shown.Form, path, &reason);
  }
  QVERIFY(!saved);
  QFETCH(QString, why);
  QCOMPARE(reason, why);
  QCOMPARE(ReadAll(path), QByteArray("previous"));
  QCOMPARE(Entries(directory.path()), QStringList{name});
  // Without the limit the same export succeeds and replaces the old file.
  QVERIFY(save(*shown.Form, path, &reason));
  // More than 512 bytes shows that the export really exceeds the limit set above, so the earlier
  // failure came from the size.
  QVERIFY(ReadAll(path).size() > 512);
  QCOMPARE(Entries(directory.path()), QStringList{name});
}

void TSaveFailureTest::ExportIntoAMissingPlaceFails() {
  TShownForm shown;
  QTemporaryDir directory;
  // An ordinary file takes the place of a folder here, so "plain/state.json" has a parent that
  // cannot hold entries.
  WriteOld(directory.filePath(QStringLiteral("plain")));
  QString reason;
  QVERIFY(
      !shown.Form->SaveStateTo(directory.filePath(QStringLiteral("plain/state.json")), &reason));
  QCOMPARE(reason, QStringLiteral("Not a directory"));
  // On Linux this device can be opened but refuses each write as if the disk were full, which
  // tests an error that comes from writing, not from opening.
  QVERIFY(!shown.Form->Chart(1)->ExportCsv(QStringLiteral("/dev/full"), &reason));
  QCOMPARE(reason, QStringLiteral("No space left on device"));
}

}  // namespace necksim::testing
