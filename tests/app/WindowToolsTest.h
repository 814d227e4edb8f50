// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>

namespace necksim::testing {

// The tools around the layout: a chart's own window, saved chart pictures with Chart3's labels,
// Qt's dialogs in Russian, file names completed from the filter, the About box and the guide.
class TWindowToolsTest : public QObject {
  Q_OBJECT

 private slots:
  void ChartWindowFollowsAPressAndKeepsItsOwnZoom();
  void ChartWindowsOpenFromTheFootTextAndCloseWithTheWindow();
  void ChartWindowPlacesTheLabelsInItsPlotArea();
  void SavedChart3HasItsLabels();
  void ConfirmationBoxSpeaksRussian();
  void SaveNamesGetTheFilterExtension_data();
  void SaveNamesGetTheFilterExtension();
  void SaveAsksBeforeReplacingTheFinalName_data();
  void SaveAsksBeforeReplacingTheFinalName();
  void BadFilesAreReportedInRussian_data();
  void BadFilesAreReportedInRussian();
  void AboutNamesVersionLicenceAndCitation();
  void GuideShowsRussianThenEnglish();
  void GuideContentsLinksScrollToTheirHeadings_data();
  void GuideContentsLinksScrollToTheirHeadings();
  void GuideLinkToTheOtherLanguageSwitchesTheWindow();
};

// The window on the screen it opens on: run once per scale factor, in its own process.
class TScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void WindowLiesOnTheAvailableScreen();
};

}  // namespace necksim::testing
