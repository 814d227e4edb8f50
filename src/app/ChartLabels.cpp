// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ChartLabels.h"

#include <QLabel>
#include <QPoint>

namespace necksim {

// Makes the captions as child widgets of the chart, which therefore deletes them, and rereads
// their texts when the labels' revision has moved. Positions are set apart from texts, so Sync
// never undoes a MoveTo.
TChartLabels::TChartLabels(const TLabels& labels, QWidget* chart)
    : Source(labels), SeenRevision(labels.Revision()) {
  for (std::size_t i = 0; i < Captions.size(); ++i) {
    QLabel* label = new QLabel(QString::fromStdString(Source[i]), chart);
    label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Captions[i] = label;
  }
  // Label1 has a fixed size and wraps; Label2 to Label5 size themselves to the caption.
  Captions[0]->setWordWrap(true);
  Captions[0]->resize(110, 15);
  for (std::size_t i = 1; i < Captions.size(); ++i) Captions[i]->adjustSize();
  MoveTo(QPoint(55, 90));
}

void TChartLabels::MoveTo(const QPoint& first) {
  // Index i lies 30 * i below `first`: from 55, 90 the third caption (i = 2) lands at 55, 150.
  for (std::size_t i = 0; i < Captions.size(); ++i)
    Captions[i]->move(first + QPoint(0, 30 * static_cast<int>(i)));
}

void TChartLabels::Sync() {
  if (Source.Revision() == SeenRevision) return;
  SeenRevision = Source.Revision();
  for (std::size_t i = 0; i < Captions.size(); ++i) {
    Captions[i]->setText(QString::fromStdString(Source[i]));
    // setText alone leaves a widget's size as it was, so a longer caption would be cut; Label1
    // keeps its fixed box.
    if (i > 0) Captions[i]->adjustSize();
  }
}

}  // namespace necksim
