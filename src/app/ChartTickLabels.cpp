// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ChartTickLabels.h"

#include <qcustomplot.h>

#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "app/ChartAxisTitle.h"
#include "app/ChartText.h"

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

  // A left axis' title is drawn by TAxisTitle (ChartAxisTitle.h) after the library has drawn
  // the rest of the axis without it, where the library would put it.
  void draw(QCPPainter* painter) override {
    Lend();
    if (!OwnTitle()) {
      QCPAxisPainterPrivate::draw(painter);
      Keep();
      return;
    }
    const QString title = std::exchange(label, QString());
    TickLabelsSize = QSize(0, 0);
    QCPAxisPainterPrivate::draw(painter);
    label = title;
    Keep();
    const int tickRoom = std::max(0, std::max(tickLengthOut, subTickLengthOut)) +
                         (tickLabels.isEmpty() ? 0 : tickLabelPadding + TickLabelsSize.width());
    mLabelSelectionBox = Title.Draw(
        *painter, {axisRect, offset, label, labelFont, labelColor, labelPadding, tickRoom});
  }
  // The library makes the hash (text of the font's description, a few µs) at every size and
  // draw of the axis, and Lend once more: made again only when what it is made of moved.
  QByteArray generateLabelParameterHash() const override {
    const TLook look{mParentPlot->bufferDevicePixelRatio(),
                     tickLabelRotation,
                     tickLabelSide,
                     substituteExponent,
                     numberMultiplyCross,
                     tickLabelColor,
                     tickLabelFont};
    if (!Hashed || !(look == Look)) {
      Hash = QCPAxisPainterPrivate::generateLabelParameterHash();
      Look = look;
      Hashed = true;
    }
    return Hash;
  }
  int size() override {
    Lend();
    if (!OwnTitle()) return QCPAxisPainterPrivate::size();
    const QString title = std::exchange(label, QString());
    const int rest = QCPAxisPainterPrivate::size();
    label = title;
    return rest + Title.Height(labelFont, label) + labelPadding;
  }

 protected:
  // The largest label drawn so far (the library's running maximum), which places the title.
  void placeTickLabel(QCPPainter* painter, double position, int distanceToAxis, const QString& text,
                      QSize* tickLabelsSize) override {
    QCPAxisPainterPrivate::placeTickLabel(painter, position, distanceToAxis, text, tickLabelsSize);
    TickLabelsSize = *tickLabelsSize;
  }

 private:
  bool OwnTitle() const {
    return TChartText::Copying() && !label.isEmpty() && type == QCPAxis::atLeft &&
           tickLabelSide == QCPAxis::lsOutside;
  }

  TAxisTitle Title;
  QSize TickLabelsSize;

  // What the library's label parameter hash is made of, and the hash last made of it.
  struct TLook {
    double Ratio = 0, Rotation = 0;
    QCPAxis::LabelSide Side = QCPAxis::lsOutside;
    bool Substitute = false, Cross = false;
    QColor Color;
    QFont Font;
    bool operator==(const TLook&) const = default;
  };
  mutable TLook Look;
  mutable QByteArray Hash;
  mutable bool Hashed = false;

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
