// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include <QApplication>
#include <memory>

#include "app/ChartView.h"
#include "app/Form1.h"
#include "app/Form1View.h"
#include "app/Look.h"
#include "app/PictureView.h"
#include "app/SaveFile.h"
#include "app/Translations.h"
#include "io/AtomicFile.h"
#include "io/OutputPath.h"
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

std::string RenderPngImages(const TProgram& program, std::vector<TRenderedImage>& images) {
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

  // In the order of PngFileNames. A chart's grab holds what lies on it (Chart3's labels), as the
  // image its menu saves does.
  std::vector<QWidget*> widgets{form.ClientArea()};
  for (int number = 1; number <= static_cast<int>(ChartCount); ++number)
    widgets.push_back(form.Chart(number));
  widgets.insert(widgets.end(), {form.Image1(), form.Image2()});
  std::string problem;
  images.clear();
  for (std::size_t index = 0; index < PngFileNames.size(); ++index) {
    QByteArray bytes;
    if (!EncodeImageAs(widgets[index]->grab().toImage(), "PNG", bytes)) {
      if (problem.empty()) problem = "rendering " + PngFileNames[index] + " failed";
      continue;
    }
    images.push_back({PngFileNames[index], bytes.toStdString()});
  }
  form.close();
  return problem;
}

std::string RenderPng(const TProgram& program, const std::string& directory) {
  std::vector<TRenderedImage> images;
  if (std::string problem = RenderPngImages(program, images); !problem.empty()) return problem;
  std::vector<TOutputFile> files;
  for (const TRenderedImage& image : images)
    files.push_back({image.Name, [&image](std::ostream& out) { out << image.Png; }});
  const std::vector<TWriteFailure> failures = WriteDirectoryFiles(directory, files);
  return failures.empty() ? std::string() : CannotWrite(failures[0].Path, failures[0].Error);
}

}  // namespace necksim
