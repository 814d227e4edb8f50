// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/ChartStyle.h"

namespace necksim {

namespace {
// The value 0xFFFFFFFF stands for "no series colour given", so it cannot itself be requested as
// one. Series8 passes clBlue and clRed and gets a blue pen with a red series colour; Series1
// passes clRed alone and gets red for both.
TSeriesStyle Line(std::string_view name, TColor pen, int width = 1,
                  TPenStyle style = TPenStyle::Solid, TColor series = 0xFFFFFFFF,
                  std::string_view title = {}, bool cross = false) {
  TSeriesStyle s;
  s.Name = name;
  s.Title = title;
  s.Kind = TSeriesKind::FastLine;
  s.PenColor = pen;
  s.SeriesColor = series == 0xFFFFFFFF ? pen : series;
  s.PenStyle = style;
  s.PenWidth = width;
  s.CrossCursor = cross;
  return s;
}

// Title, pen style and pen width keep their defaults. Half sizes 1 and 2, as for Series9, give a
// mark 2 pixels wide and 4 high, while 1 and 1 give a square.
TSeriesStyle Points(std::string_view name, TColor color, int halfWidth, int halfHeight) {
  TSeriesStyle s;
  s.Name = name;
  s.Kind = TSeriesKind::Point;
  s.SeriesColor = color;
  s.PenColor = color;
  s.PointerHalfWidth = halfWidth;
  s.PointerHalfHeight = halfHeight;
  return s;
}

std::vector<TChartStyle> MakeStyles() {
  using P = TPenStyle;
  // All four elements exist from the start, so the references c1 to c4 stay valid; growing the
  // vector while they are in use could leave them dangling.
  std::vector<TChartStyle> charts(4);

  TChartStyle& c1 = charts[0];
  c1.Name = "Chart1";
  c1.Left = 144, c1.Top = 336, c1.Width = 306, c1.Height = 240;
  // The commas make three foot lines here. The literals of Chart2 and Chart3 have no commas
  // between them and join into one line each.
  c1.FootLines = {"Зависимость скорости релаксации без аномалии и с ано-",
                  "малией от упругой деформации, а также энергий, измерен-",
                  "ных при постоянной скорости или напряжении растяжения"};
  c1.LeftAxisTitle = "lg(A (Т,eps)) ; H(eps)/20 и H(ksi)/20";
  // A series is addressed by its place in this list, not by the number in its name: Series6 has
  // index 4. Reordering entries would redirect every caller that uses an index.
  c1.Series = {Line("Series1", clRed),   Line("Series2", clGreen), Line("Series3", clGreen),
               Line("Series4", clGreen), Line("Series6", clGreen), Line("Series7", clGreen)};

  // The foot text holds two double-quote characters of its own.
  TChartStyle& c2 = charts[1];
  c2.Name = "Chart2";
  // The negative origin puts the left and top edges outside the client area; the right edge falls
  // at 1035 and the bottom at 129.
  c2.Left = -32, c2.Top = -24, c2.Width = 1067, c2.Height = 153;
  c2.FootLines = {
      "Номера сечений с Рмах (прямоуг.);Номера сечений с Рмин (квадр.); \"Расчётные циклы "
      "алгоритма/10\"  Рмах-Рмин (тонк.лин.);Полуконтуры исходного и деформир-го образца(тонк. и "
      "толст.лин.)"};
  c2.LeftAxisTitle = "Номер сечения      ";
  c2.Title = "      ";
  c2.Bevel = false;
  c2.Series = {Line("Series8", clBlue, 1, P::Solid, clRed),
               Points("Series9", clGreen, 1, 2),
               Points("Series10", clYellow, 1, 1),
               Line("Series15", clBlue, 1, P::Solid, clRed),
               Line("Series16", clBlack, 2),
               Line("Series31", clBlack, 2),
               Line("Series37", clBlue, 1, P::Solid, clRed)};

  TChartStyle& c3 = charts[2];
  c3.Name = "Chart3";
  c3.Left = 450, c3.Top = 380, c3.Width = 570, c3.Height = 321;
  c3.FootLines = {
      "Зависимость сопротивления деформации, Е, А, а также m, в шейке, зоне однор. деформ. и в "
      "среднем"};
  c3.LeftAxisTitle = "Сопротивление деформации, кГ";
  // The final true, given for Series11 and Series26, turns on the cross cursor. Series5 sits at
  // index 2, between Series12 and Series13.
  c3.Series = {
      Line("Series11", clBlack, 1, P::Dot, clBlack, "размер граф.", true),
      Line("Series12", clBlack, 1, P::Solid, clBlack, "сопр.нагр.кГ"),
      Line("Series5", clBlack, 1, P::Solid, clBlack, "цикл.нагр.кГ"),
      Line("Series13", clBlack, 1, P::Solid, clBlack, "цикл скор.%"),
      Line("Series25", clBlack, 1, P::FineDot, clBlack, "скор.упр.m"),
      Line("Series26", clBlack, 1, P::DashDotDot, clBlack, "скор.упр./m", true),
      Line("Series27", clBlack, 1, P::DashDot, clBlack, "с.у.шейки m/"),
      Line("Series28", clBlack, 1, P::Dot, clBlack, "Мод.Юнга Е"),
      Line("Series29", clBlack, 1, P::DashDot, clBlack, "К.Ск.Рел.,1/с."),
      Line("Series30", clBlack, 1, P::Solid, clBlack, "Секущая"),
  };

  TChartStyle& c4 = charts[3];
  c4.Name = "Chart4";
  // The bottom edge is at 128 + 281 = 409, below Chart3's top at 380, so the two rectangles
  // overlap.
  c4.Left = 582, c4.Top = 128, c4.Width = 428, c4.Height = 281;
  c4.FootLines = {"Зависимость диаметров (мм) однородной части и шейки от деформации (оед)"};
  c4.LeftAxisTitle = "Диаметр образца, мм";
  // The order of names sets the indexes, and it is not numeric: Series14 follows Series24 and
  // takes index 8.
  for (std::string_view name :
       {"Series17", "Series18", "Series19", "Series20", "Series21", "Series22", "Series23",
        "Series24", "Series14", "Series32", "Series33", "Series34", "Series35", "Series36"})
    c4.Series.push_back(Line(name, clRed));
  return charts;
}
}  // namespace

const std::vector<TChartStyle>& ChartStyles() {
  // Built once, on the first call, and kept until the program ends, so a pointer to an element,
  // such as the one TChart stores, remains valid between calls.
  static const std::vector<TChartStyle> styles = MakeStyles();
  return styles;
}

}  // namespace necksim
