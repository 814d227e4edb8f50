// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chart views' tick labels, kept for the program (ChartTickLabels.cpp; with ChartView.cpp one
// of the few places that know the plotting library).
//
// The plotting library lays out a tick label (a text layout: its size) when it first meets it,
// and lays it out again and draws it into a small picture of its own when it draws it; it keeps
// such pictures for the labels of one axis, until the axis' labels change. After a long run all
// four charts have new ranges and their axes new labels: about forty labels laid out twice and
// drawn, a third of the charts' replot. Yet the labels come back ("0", "2000", "0,5", …) from run
// to run and from chart to chart: the axes here share the pictures the library drew, for every
// axis of the same side and the same label look, so that each label is laid out and drawn once
// for the program. The library draws what it kept as it draws its own: the pixels are the same.
// The same axis painter leaves a left axis' title to TAxisTitle (ChartAxisTitle.h).

#include <cstdint>

class QCPAxis;

namespace necksim {

// Makes `axis` share its tick labels' pictures with every axis so treated. Call before the axis
// is first drawn; its settings are kept.
void ShareTickLabels(QCPAxis& axis);

// For tests: with false, every axis draws its labels as the library alone does (the pictures
// are neither lent nor kept); and how many labels the axes were lent so far.
void SetTickLabelsShared(bool shared);
std::uint64_t LentTickLabels();

}  // namespace necksim
