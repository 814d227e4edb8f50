// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About box and the user guide, both from texts compiled into the program (the guides in
// Russian and English and the citation file), so they show whether or not documentation is
// installed.

#include <QString>
#include <QUrl>
#include <QWidget>

class QPushButton;
class QTextBrowser;

namespace necksim {

// The version, the licence and how to cite the program, as the About box shows them.
QString AboutText();
void ShowAbout(QWidget* parent);

// The guide in a window of its own, Russian first; one button switches the language, and so does
// a guide's link to the other. The contents links scroll to their headings.
class TGuideWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TGuideWindow(QWidget* parent);

  bool English() const { return InEnglish; }
  void SetEnglish(bool english);
  QTextBrowser* Browser() const { return Text; }
  QPushButton* LanguageButton() const { return Switch; }

 private:
  void ShowLanguageOf(const QUrl& document);

  QTextBrowser* Text;
  QPushButton* Switch;
  bool InEnglish = false;
};

}  // namespace necksim
