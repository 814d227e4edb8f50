// SPDX-License-Identifier: GPL-3.0-or-later
// Runs every test class of the window in one application on the offscreen platform.
// `app_tests [ClassName [Qt Test options]]` runs one class, e.g. `app_tests TCommandTest -v2`.
#include <QApplication>
#include <QTest>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "BoardGridTest.h"
#include "ChartViewTest.h"
#include "CommandTest.h"
#include "ExportTest.h"
#include "LayoutTest.h"
#include "SaveFailureTest.h"
#include "WindowToolsTest.h"
#include "WindowViewTest.h"
#include "app/Translations.h"

namespace {
struct TTestClass {
  const char* Name;
  std::function<std::unique_ptr<QObject>()> Make;
};

template <typename T>
TTestClass Class(const char* name) {
  return {name, [] { return std::make_unique<T>(); }};
}
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName("necksim");
  necksim::LoadQtTranslations();
  using namespace necksim::testing;
  const std::vector<TTestClass> classes{
      Class<TLayoutTest>("TLayoutTest"),           Class<TBoardGridTest>("TBoardGridTest"),
      Class<TCommandTest>("TCommandTest"),         Class<TChartViewTest>("TChartViewTest"),
      Class<TExportTest>("TExportTest"),           Class<TWindowViewTest>("TWindowViewTest"),
      Class<TWindowToolsTest>("TWindowToolsTest"), Class<TScreenTest>("TScreenTest"),
      Class<TSaveFailureTest>("TSaveFailureTest")};

  const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
  std::vector<char*> arguments{argv[0]};
  for (int i = only != nullptr ? 2 : 1; i < argc; ++i) arguments.push_back(argv[i]);
  int failures = 0;
  for (const TTestClass& test : classes) {
    if (only != nullptr && std::strcmp(only, test.Name) != 0) continue;
    const std::unique_ptr<QObject> object = test.Make();
    failures += QTest::qExec(object.get(), static_cast<int>(arguments.size()), arguments.data());
  }
  return failures == 0 ? 0 : 1;
}
