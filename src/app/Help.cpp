// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Help.h"

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>
#include <functional>
#include <set>
#include <utility>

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

// The anchor name a heading gets where the guides are read on the web, which their contents
// links use: lower case, every character but letters, digits, '_', '-' and spaces dropped,
// spaces turned into '-' (Cyrillic letters are kept: "#доска-параметров").
QString HeadingSlug(const QString& heading) {
  QString slug;
  for (const QChar c : heading.toLower()) {
    if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'))
      slug += c;
    else if (c == QLatin1Char(' '))
      slug += QLatin1Char('-');
  }
  return slug;
}

// The guide's text browser: the Markdown reader gives headings no anchors, so a contents link
// ("#the-board") would find none and leave the view at the top. Each loaded document's
// headings get their anchor names; the fragment is scrolled to once they have them.
class TGuideBrowser final : public QTextBrowser {
 public:
  TGuideBrowser(QWidget* parent, std::function<void(const QUrl&)> loaded)
      : QTextBrowser(parent), Loaded(std::move(loaded)) {}

 protected:
  void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override {
    QUrl document = name;
    document.setFragment(QString());
    if (document != LoadedDocument || document.isEmpty()) {
      QTextBrowser::doSetSource(document, type);
      LoadedDocument = source().adjusted(QUrl::RemoveFragment);
      NameHeadings();
      if (Loaded) Loaded(LoadedDocument);
    }
    if (name.hasFragment()) scrollToAnchor(name.fragment(QUrl::FullyDecoded));
  }

 private:
  void NameHeadings() {
    std::set<QString> used;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
      if (block.blockFormat().headingLevel() == 0) continue;
      // A repeated heading gets "-1", "-2", ... as on the web.
      const QString base = HeadingSlug(block.text());
      QString slug = base;
      for (int n = 1; used.count(slug) != 0; ++n) slug = base + QStringLiteral("-%1").arg(n);
      used.insert(slug);
      QTextCursor cursor(block);
      cursor.setPosition(block.position());
      cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
      QTextCharFormat format;
      format.setAnchor(true);
      format.setAnchorNames({slug});
      cursor.mergeCharFormat(format);
    }
  }

  std::function<void(const QUrl&)> Loaded;
  QUrl LoadedDocument;
};
}  // namespace

QString AboutText() {
  const QString cff = Resource(QStringLiteral("CITATION.cff"));
  const QString year = CitationField(cff, QStringLiteral("date-released")).left(4);
  const QString citation =
      QStringLiteral("%1 (%2). %3. Версия %4. Лицензия %5.")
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
    : QWidget(parent, Qt::Window),
      Text(new TGuideBrowser(this, [this](const QUrl& document) { ShowLanguageOf(document); })),
      Switch(new QPushButton(this)) {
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
  InitialiseDocuments();
  // Loaded as a source, so that the picture and the links inside the guide resolve against it.
  Text->setSource(QUrl(english ? QStringLiteral("qrc:/docs/guide.md")
                               : QStringLiteral("qrc:/docs/guide.ru.md")),
                  QTextDocument::MarkdownResource);
}

// Whichever way a guide was loaded (the button, or a guide's link to the other one), the title
// and the button follow its language.
void TGuideWindow::ShowLanguageOf(const QUrl& document) {
  InEnglish = !document.path().endsWith(QLatin1String(".ru.md"));
  setWindowTitle(InEnglish ? QStringLiteral("necksim: user guide")
                           : QStringLiteral("necksim: руководство пользователя"));
  Switch->setText(InEnglish ? QStringLiteral("Русский") : QStringLiteral("English"));
}

}  // namespace necksim
