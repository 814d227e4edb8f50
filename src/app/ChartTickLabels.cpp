// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ChartTickLabels.h"

#include <qcustomplot.h>

#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <utility>

namespace necksim {

namespace {
// The axis' painter is the library's own, reached as the library's subclasses reach it.
struct TAxisAccess : QCPAxis {
  static QCPAxisPainterPrivate*& Painter(QCPAxis& axis) {
    return axis.*(&TAxisAccess::mAxisPainter);
  }
};

// Labels kept for one side and look: more than a long session's axes show.
constexpr qsizetype MaxLabels = 1024;

bool Sharing = true;
std::uint64_t Lent = 0;

class TSharingPainter final : public QCPAxisPainterPrivate {
 public:
  TSharingPainter(QCustomPlot* plot, const QCPAxisPainterPrivate& from)
      : QCPAxisPainterPrivate(plot) {
    const QCPAxisPainterPrivate& f = from;
    type = f.type, basePen = f.basePen, lowerEnding = f.lowerEnding, upperEnding = f.upperEnding;
    labelPadding = f.labelPadding, labelFont = f.labelFont, labelColor = f.labelColor;
    label = f.label, tickLabelPadding = f.tickLabelPadding;
    tickLabelRotation = f.tickLabelRotation, tickLabelSide = f.tickLabelSide;
    substituteExponent = f.substituteExponent, numberMultiplyCross = f.numberMultiplyCross;
    tickLengthIn = f.tickLengthIn, tickLengthOut = f.tickLengthOut;
    subTickLengthIn = f.subTickLengthIn, subTickLengthOut = f.subTickLengthOut;
    tickPen = f.tickPen, subTickPen = f.subTickPen, tickLabelFont = f.tickLabelFont;
    tickLabelColor = f.tickLabelColor, axisRect = f.axisRect, viewportRect = f.viewportRect;
    offset = f.offset, abbreviateDecimalPowers = f.abbreviateDecimalPowers;
    reversedEndings = f.reversedEndings, subTickPositions = f.subTickPositions;
    tickPositions = f.tickPositions, tickLabels = f.tickLabels;
  }

  void draw(QCPPainter* painter) override {
    Lend();
    QCPAxisPainterPrivate::draw(painter);
    Keep();
  }
  int size() override {
    Lend();
    return QCPAxisPainterPrivate::size();
  }

 private:
  using TLabels = QHash<QString, CachedLabel>;

  // The shared labels of this axis' side and look. The library's parameter hash holds what a
  // label's picture is drawn with (font, colour, rotation, side, pixel ratio, …); the side of
  // the axis decides the picture's offset; the screen's resolution, the font's pixel size.
  TLabels& Shared() {
    // Given up with the application, whose pixmaps they are.
    static QHash<QByteArray, TLabels>& shared = []() -> QHash<QByteArray, TLabels>& {
      static QHash<QByteArray, TLabels> labels;
      qAddPostRoutine([] { labels.clear(); });
      return labels;
    }();
    const QScreen* screen = QGuiApplication::primaryScreen();
    QByteArray key = mLabelParameterHash;
    key += QByteArray::number(static_cast<int>(type)) + '/' +
           QByteArray::number(screen != nullptr ? screen->logicalDotsPerInchY() : 0);
    return shared[key];
  }

  // The library forgets its labels when the hash moved, at its next size or draw: done here
  // first, then the labels it would draw anew are lent from the shared ones.
  void Lend() {
    if (const QByteArray hash = generateLabelParameterHash(); hash != mLabelParameterHash) {
      mLabelCache.clear();
      mLabelParameterHash = hash;
    }
    if (!Sharing || !mParentPlot->plottingHints().testFlag(QCP::phCacheLabels)) return;
    TLabels& shared = Shared();
    for (const QString& text : std::as_const(tickLabels)) {
      if (mLabelCache.contains(text)) continue;
      if (const auto found = shared.constFind(text); found != shared.constEnd()) {
        mLabelCache.insert(text, new CachedLabel(*found));
        ++Lent;
      }
    }
  }

  // What the library drew of this axis' labels is kept for the others.
  void Keep() {
    if (!Sharing || !mParentPlot->plottingHints().testFlag(QCP::phCacheLabels)) return;
    TLabels& shared = Shared();
    for (const QString& text : std::as_const(tickLabels)) {
      if (shared.contains(text)) continue;
      if (const CachedLabel* picture = mLabelCache.object(text)) {
        if (shared.size() >= MaxLabels) shared.clear();
        shared.insert(text, *picture);
      }
    }
  }
};
}  // namespace

void SetTickLabelsShared(bool shared) {
  Sharing = shared;
}

std::uint64_t LentTickLabels() {
  return Lent;
}

void ShareTickLabels(QCPAxis& axis) {
  QCPAxisPainterPrivate*& painter = TAxisAccess::Painter(axis);
  QCPAxisPainterPrivate* sharing = new TSharingPainter(axis.parentPlot(), *painter);
  delete std::exchange(painter, sharing);
}

}  // namespace necksim
