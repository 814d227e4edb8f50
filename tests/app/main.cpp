// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the window's test classes in one application on the offscreen platform.
// `app_tests` runs them all; `app_tests ClassName [Qt Test options]` runs one, e.g.
// `app_tests TCommandTest -v2` (CTest runs each class so, as its own entry); an unknown class name
// is a failure. `app_tests --list` prints the class names, one a line, in alphabetical order.
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BoardGridTest.h"
#include "ChartViewTest.h"
#include "CommandTest.h"
#include "ExportTest.h"
#include "LayoutTest.h"
#include "OverlayTest.h"
#include "RealWindowTest.h"
#include "ReplayTest.h"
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
  using namespace necksim::testing;
  const std::vector<TTestClass> classes{
      Class<TLayoutTest>("TLayoutTest"),           Class<TBoardGridTest>("TBoardGridTest"),
      Class<TCommandTest>("TCommandTest"),         Class<TChartViewTest>("TChartViewTest"),
      Class<TExportTest>("TExportTest"),           Class<TWindowViewTest>("TWindowViewTest"),
      Class<TWindowToolsTest>("TWindowToolsTest"), Class<TScreenTest>("TScreenTest"),
      Class<TSaveFailureTest>("TSaveFailureTest"), Class<TWindowReplayTest>("TWindowReplayTest"),
      Class<TRealWindowTest>("TRealWindowTest"),   Class<TOverlayTest>("TOverlayTest")};
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    std::vector<std::string> names;
    for (const TTestClass& test : classes) names.emplace_back(test.Name);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) std::printf("%s\n", name.c_str());
    return 0;
  }

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName("necksim");
  necksim::LoadQtTranslations();
  const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
  if (only != nullptr && std::none_of(classes.begin(), classes.end(), [&](const TTestClass& test) {
        return std::strcmp(only, test.Name) == 0;
      })) {
    std::fprintf(stderr, "app_tests: no test class '%s' (app_tests --list names them)\n", only);
    return 2;
  }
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
