// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>

namespace necksim::testing {

// What the window writes: a chart's CSV, the state JSON, chart and picture images, and the batch
// driver's PNG rendering through the same views.
class TExportTest : public QObject {
  Q_OBJECT

 private slots:
  void ChartCsvIsTheBatchCsvWithTheSeriesMeanings();
  void ChartPdfHoldsNoRasterImage_data();
  void ChartPdfHoldsNoRasterImage();
  void ChartPngAtAChosenScale();
  void StateJsonIsTheBatchJson();
  void ChartAndPictureImagesAreWritten();
  void RenderPngWritesEveryImageAndChangesNothing_data();
  void RenderPngWritesEveryImageAndChangesNothing();
};

}  // namespace necksim::testing
