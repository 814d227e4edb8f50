// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Help.h"

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "Version.h"
#include "app/Look.h"

// The texts live in a static library: the resource must be pulled in by name, from the global
// namespace.
static void InitialiseDocuments() {
  Q_INIT_RESOURCE(necksim_docs);
}

namespace necksim {

namespace {
QString Resource(const QString& name) {
  InitialiseDocuments();
  QFile file(QStringLiteral(":/docs/") + name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// A top-level scalar of the citation file ("title: ..."), without its quotes.
QString CitationField(const QString& cff, const QString& key) {
  const QRegularExpression line(QStringLiteral("^%1:\\s*\"?(.*?)\"?\\s*$").arg(key),
                                QRegularExpression::MultilineOption);
  return line.match(cff).captured(1);
}

QString CitationAuthors(const QString& cff) {
  QStringList names;
  const QRegularExpression name(QStringLiteral("^\\s+-\\s+name:\\s*\"?(.*?)\"?\\s*$"),
                                QRegularExpression::MultilineOption);
  for (auto match = name.globalMatch(cff); match.hasNext();) names << match.next().captured(1);
  return names.join(QStringLiteral(", "));
}
}  // namespace

QString AboutText() {
  const QString cff = Resource(QStringLiteral("CITATION.cff"));
  const QString year = CitationField(cff, QStringLiteral("date-released")).left(4);
  const QString citation =
      QStringLiteral("%1 (%2). %3. Version %4. Licence %5.")
          .arg(CitationAuthors(cff), year, CitationField(cff, QStringLiteral("title")),
               CitationField(cff, QStringLiteral("version")),
               CitationField(cff, QStringLiteral("license")));
  return QStringLiteral(
             "necksim %1\n\n"
             "Моделирование образования шейки при одноосном растяжении образца.\n\n"
             "Лицензия: GNU General Public License, версия 3 или более поздняя "
             "(GPL-3.0-or-later). Программа распространяется без каких-либо гарантий.\n\n"
             "Как ссылаться на программу:\n%2")
      .arg(QString::fromLatin1(NECKSIM_VERSION), citation);
}

void ShowAbout(QWidget* parent) {
  QMessageBox box(QMessageBox::Information, QStringLiteral("О программе necksim"), AboutText(),
                  QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  box.exec();
}

TGuideWindow::TGuideWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), Text(new QTextBrowser(this)), Switch(new QPushButton(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("Guide"));
  Text->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  bar->addStretch();
  bar->addWidget(Switch);
  layout->addLayout(bar);
  layout->addWidget(Text);
  connect(Switch, &QPushButton::clicked, this, [this] { SetEnglish(!InEnglish); });
  SetEnglish(false);
  QSize wanted(800, 700);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
  resize(wanted);
}

void TGuideWindow::SetEnglish(bool english) {
  InEnglish = english;
  InitialiseDocuments();
  // Loaded as a source, so that the picture and the links inside the guide resolve against it.
  Text->setSource(QUrl(english ? QStringLiteral("qrc:/docs/guide.md")
                               : QStringLiteral("qrc:/docs/guide.ru.md")),
                  QTextDocument::MarkdownResource);
  setWindowTitle(english ? QStringLiteral("necksim: user guide")
                         : QStringLiteral("necksim: руководство пользователя"));
  Switch->setText(english ? QStringLiteral("Русский") : QStringLiteral("English"));
}

}  // namespace necksim
