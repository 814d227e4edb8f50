// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include <QApplication>
#include <QDir>
#include <memory>

#include "app/ChartView.h"
#include "app/Form1.h"
#include "app/Form1View.h"
#include "app/Look.h"
#include "app/PictureView.h"
#include "app/Translations.h"
#include "simulation/Program.h"

namespace necksim {

namespace {
// The offscreen platform's remarks about what it cannot do (no runtime folder, no window
// manager hints) say nothing to a user who asked for pictures; everything else passes.
QtMessageHandler PreviousHandler = nullptr;

void QuietOffscreenMessages(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
  if (type == QtWarningMsg &&
      (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")) ||
       message.contains(QLatin1String("propagateSizeHints"))))
    return;
  if (PreviousHandler) PreviousHandler(type, context, message);
}
}  // namespace

int RunWindow(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
  LoadQtTranslations();
  auto program = std::make_unique<TProgram>();
  TForm1 form(*program);
  form.show();
  return QApplication::exec();
}

std::string RenderPng(const TProgram& program, const std::string& directory) {
  // QApplication keeps references to argc and argv for its whole life.
  int argc = 1;
  char name[] = "necksim";
  char* argv[] = {name, nullptr};
  std::unique_ptr<QApplication> owned;
  if (QCoreApplication::instance() == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // no display is needed, or used if there is one
    PreviousHandler = qInstallMessageHandler(QuietOffscreenMessages);
    owned = std::make_unique<QApplication>(argc, argv);
  } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    return "rendering needs a QApplication, and another kind of application is running";
  }

  TForm1View form(program);
  form.setAttribute(Qt::WA_DontShowOnScreen);
  form.resize(form.ClientArea()->size());
  form.show();
  QCoreApplication::processEvents();

  const QDir target(QString::fromStdString(directory));
  std::string problem;
  const auto save = [&](QWidget* widget, const QString& file) {
    const QString path = target.filePath(file);
    if (!widget->grab().save(path, "PNG") && problem.empty())
      problem = "writing '" + path.toStdString() + "' failed";
  };
  save(form.ClientArea(), QStringLiteral("window.png"));
  // The charts as their menu saves them (Chart3 with its labels).
  for (int number = 1; number <= 4; ++number) {
    const QString path = target.filePath(QStringLiteral("Chart%1.png").arg(number));
    if (!form.Chart(number)->SaveImage(path) && problem.empty())
      problem = "writing '" + path.toStdString() + "' failed";
  }
  save(form.Image1(), QStringLiteral("Image1.png"));
  save(form.Image2(), QStringLiteral("Image2.png"));
  form.close();
  return problem;
}

}  // namespace necksim
