// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 24 value cells of the parameter board, one table: where each parameter stands, how the
// commands read it, its caption, default, unit, the range its caption states and its meaning.
// Commands read a parameter through its address here (`Cells::LoadingRate`), lazily and at its
// fixed position: after a row move they read whatever text now stands there. The range is
// informational; the board checks nothing, and only the two refusals of the commands
// (SectionCount 2 to 200, epsmax at most 2000) are ever enforced.

#include <array>
#include <limits>
#include <optional>
#include <string_view>

namespace necksim {

struct TCellAddress {
  int Column = 0;  // 0 .. 4; 0 holds the group titles
  int Row = 0;     // 0 .. 11
  friend constexpr bool operator==(TCellAddress, TCellAddress) = default;
};

// How a command converts the cell's text: a 32-bit integer or a double.
enum class TCellReader { Integer, Double };

// How the first activation writes the default: digits, the general real format with the locale's
// decimal separator, or a fixed text.
enum class TDefaultForm { Digits, General, Text };

struct TBoardCell {
  std::string_view Name;  // the parameter's name, e.g. "LoadingRate"
  TCellAddress Address;
  TCellReader Reader;
  std::string_view Caption;  // the caption cell above it, as the board shows it
  TDefaultForm Form;
  double Default;
  std::string_view DefaultText;  // Form Text only
  std::string_view Unit;         // "" for a dimensionless count or ratio
  double Min;                    // the range the caption states (informational), inclusive
  double Max;
  std::string_view Range;    // the same range in words, "" where the caption states none
  std::string_view RangeRu;  // the same in Russian, for the window
  std::string_view Meaning;  // English, with the unit
  std::string_view Tip;      // Russian, the window's tool tip (the range is added from Range)
};

namespace BoardCellLimits {
inline constexpr double None = std::numeric_limits<double>::infinity();
}

// In board order: rows 1, 3, 5, 7, 9, 11, columns 1 to 4.
inline constexpr std::array<TBoardCell, 24> BoardCells{{
    {"MinDiameter",
     {1, 1},
     TCellReader::Integer,
     "Dmin, мм",
     TDefaultForm::Digits,
     5,
     {},
     "mm",
     1,
     BoardCellLimits::None,
     "> 0",
     "больше 0",
     "diameter of the thinnest section, mm",
     "Dmin: минимальный диаметр образца, мм; целое"},
    {"Heterogeneity",
     {2, 1},
     TCellReader::Integer,
     "dR, мкм",
     TDefaultForm::Digits,
     46,
     {},
     "µm",
     0,
     BoardCellLimits::None,
     ">= 0",
     "не меньше 0",
     "largest excess of a section's radius over Dmin/2 (the specimen's heterogeneity), µm",
     "dR: наибольшее превышение радиуса сечения над Dmin/2, мкм; целое"},
    {"GaugeLength",
     {3, 1},
     TCellReader::Integer,
     "L0, мм",
     TDefaultForm::Digits,
     20,
     {},
     "mm",
     1,
     BoardCellLimits::None,
     "> 0",
     "больше 0",
     "gauge length of the specimen, mm",
     "L0: расчётная длина образца, мм; целое"},
    {"SectionCount",
     {4, 1},
     TCellReader::Integer,
     "N,элем.<200",
     TDefaultForm::Digits,
     40,
     {},
     "",
     2,
     200,
     "2 to 200",
     "от 2 до 200",
     "number of sections the specimen is cut into",
     "N: число сечений образца; целое"},
    {"LoadingRate",
     {1, 3},
     TCellReader::Double,
     "Vo,оед/с",
     TDefaultForm::General,
     1.1,
     {},
     "1/s",
     0,
     BoardCellLimits::None,
     "> 0",
     "больше 0",
     "loading rate, relative elongation per second, 1/s",
     "Vo: скорость растяжения, оед/с"},
    {"RateMultiplier",
     {2, 3},
     TCellReader::Double,
     "Множ.Vo<1",
     TDefaultForm::General,
     0.2,
     {},
     "",
     -BoardCellLimits::None,
     1,
     "< 1",
     "меньше 1",
     "factor between the loading rates of two repeats of the rate series",
     "Множитель скорости в серии повторов"},
    {"BaseTemperature",
     {3, 3},
     TCellReader::Double,
     "Ton, К",
     TDefaultForm::General,
     300,
     {},
     "K",
     0,
     BoardCellLimits::None,
     "> 0",
     "больше 0",
     "test temperature (the first repeat of a temperature series), K",
     "Ton: температура испытания, К"},
    {"TemperatureStep",
     {4, 3},
     TCellReader::Double,
     "dT<<Ton-шаг,К",
     TDefaultForm::General,
     30,
     {},
     "K",
     -BoardCellLimits::None,
     BoardCellLimits::None,
     "much less than BaseTemperature",
     "много меньше Ton",
     "temperature step between two repeats of the temperature series, K",
     "dT: шаг температуры в серии повторов, К; много меньше Ton"},
    {"RepeatCount",
     {1, 5},
     TCellReader::Integer,
     "zpovt<=6",
     TDefaultForm::Digits,
     1,
     {},
     "",
     1,
     6,
     "1 to 6",
     "от 1 до 6",
     "number of repeats of a rate or temperature series",
     "zpovt: число повторов в серии; целое"},
    {"MeasureStep",
     {2, 5},
     TCellReader::Double,
     "mdelta,оед",
     TDefaultForm::General,
     0.03,
     {},
     "",
     0,
     BoardCellLimits::None,
     "> 0",
     "больше 0",
     "relative elongation between two relaxation probes (the m, E, A mode)",
     "mdelta: шаг удлинения между измерениями m, E и A, оед"},
    {"YoungModulus",
     {3, 5},
     TCellReader::Double,
     "Е,кГ/мм*мм",
     TDefaultForm::General,
     10000,
     {},
     "kG/mm²",
     0,
     BoardCellLimits::None,
     "> 0",
     "больше 0",
     "Young's modulus E, kG/mm²",
     "E: модуль Юнга, кГ/мм²"},
    {"ActivationEnergy",
     {4, 5},
     TCellReader::Integer,
     "Н,kДж/моль",
     TDefaultForm::General,
     40,
     {},
     "kJ/mol",
     -BoardCellLimits::None,
     BoardCellLimits::None,
     "",
     "",
     "activation energy of relaxation H, kJ/mol (written as a real, read as an integer)",
     "H: энергия активации релаксации, кДж/моль; целое"},
    {"ElongationTarget",
     {1, 7},
     TCellReader::Double,
     "delta,оед",
     TDefaultForm::General,
     0.5,
     {},
     "",
     0,
     BoardCellLimits::None,
     "> 0",
     "больше 0",
     "relative elongation that ends a repeat",
     "delta: удлинение, при котором расчёт останавливается, оед"},
    {"NeckRateLimit",
     {2, 7},
     TCellReader::Double,
     "1<Vлок/Vo<N",
     TDefaultForm::General,
     15,
     {},
     "",
     1,
     BoardCellLimits::None,
     "1 to SectionCount",
     "от 1 до N",
     "ratio of the neck's plastic strain rate to the loading rate that ends a repeat",
     "Предел отношения скорости в шейке к Vo"},
    {"CycleLimit",
     {3, 7},
     TCellReader::Integer,
     "№цикла ост.",
     TDefaultForm::Digits,
     1400,
     {},
     "",
     0,
     BoardCellLimits::None,
     ">= 0",
     "не меньше 0",
     "number of the loading cycle that ends a repeat",
     "Номер цикла, на котором расчёт останавливается; целое"},
    {"CurveTemperature",
     {4, 7},
     TCellReader::Double,
     "Ткривой, К",
     TDefaultForm::Text,
     300,
     "300",
     "K",
     0,
     BoardCellLimits::None,
     "> 0",
     "больше 0",
     "temperature at which the relaxation curve is given, K",
     "Ткривой: температура, при которой задана кривая A(eps), К"},
    {"Amax",
     {1, 9},
     TCellReader::Double,
     "Amах,1/сек",
     TDefaultForm::General,
     3000,
     {},
     "1/s",
     0,
     BoardCellLimits::None,
     "> 0",
     "больше 0",
     "relaxation rate coefficient of the base curve at epsmax, 1/s",
     "Amax: скорость релаксации при epsmax, 1/с"},
    {"Amin",
     {2, 9},
     TCellReader::Double,
     "Aмин,1/сек",
     TDefaultForm::General,
     0.01,
     {},
     "1/s",
     0,
     BoardCellLimits::None,
     "> 0",
     "больше 0",
     "relaxation rate coefficient of the base curve at epsmin, 1/s",
     "Amin: скорость релаксации при epsmin, 1/с"},
    {"epsmax",
     {3, 9},
     TCellReader::Integer,
     "epsmax<2000",
     TDefaultForm::Digits,
     1000,
     {},
     "1e-5",
     1,
     2000,
     "at most 2000",
     "не больше 2000",
     "length of the relaxation curve (CurveLength), elastic strain in units of 1e-5",
     "epsmax: длина кривой, ед. 1e-5 упругой деформации; целое"},
    {"epsmin",
     {4, 9},
     TCellReader::Integer,
     "epsmin,оед*",
     TDefaultForm::Digits,
     10,
     {},
     "1e-5",
     -BoardCellLimits::None,
     BoardCellLimits::None,
     "",
     "",
     "elastic strain where the base curve passes through Amin, units of 1e-5",
     "epsmin: деформация, при которой кривая проходит через Amin, ед. 1e-5; целое"},
    {"Ampl",
     {1, 11},
     TCellReader::Double,
     "-+Ampl,разы",
     TDefaultForm::General,
     0.4,
     {},
     "",
     -BoardCellLimits::None,
     BoardCellLimits::None,
     "",
     "",
     "amplitude of the anomaly, relative to the base curve (times)",
     "Ampl: амплитуда аномалии, разы"},
    {"Krut",
     {2, 11},
     TCellReader::Double,
     "Krut,1/оед*с",
     TDefaultForm::General,
     0.01,
     {},
     // Krut multiplies the elastic strain in units of 1e-5 (inside the envelope and the sine), so
     // its unit is per 1e-5 of strain; the caption's "1/оед*с" is the system's own text.
     "1/(1e-5)",
     -BoardCellLimits::None,
     BoardCellLimits::None,
     "",
     "",
     "steepness of the anomaly (its frequency and decay on the strain axis), per 1e-5 of strain",
     "Krut: крутизна аномалии, на ед. 1e-5 упругой деформации"},
    {"Position",
     {3, 11},
     TCellReader::Integer,
     "полож.аном.",
     TDefaultForm::Digits,
     250,
     {},
     "1e-5",
     -BoardCellLimits::None,
     BoardCellLimits::None,
     "",
     "",
     "position of the anomaly on the elastic strain axis, units of 1e-5",
     "Положение аномалии, ед. 1e-5 упругой деформации; целое"},
    {"Shift",
     {4, 11},
     TCellReader::Integer,
     "смещ.аном.",
     TDefaultForm::Digits,
     40,
     {},
     "1e-5",
     -BoardCellLimits::None,
     BoardCellLimits::None,
     "",
     "",
     "shift of the anomaly's sine against its envelope, units of 1e-5",
     "Смещение аномалии, ед. 1e-5 упругой деформации; целое"},
}};

// The parameter at `address`, or none for a caption or title cell.
constexpr const TBoardCell* FindBoardCell(TCellAddress address) {
  for (std::size_t i = 0; i < BoardCells.size(); ++i)
    if (BoardCells[i].Address == address) return &BoardCells[i];
  return nullptr;
}

// The parameter called `name` (case-sensitive), or none.
constexpr const TBoardCell* FindBoardCell(std::string_view name) {
  for (std::size_t i = 0; i < BoardCells.size(); ++i)
    if (BoardCells[i].Name == name) return &BoardCells[i];
  return nullptr;
}

// The address of the parameter called `name`; used at compile time only, where an unknown name
// fails the build.
consteval TCellAddress CellOf(std::string_view name) {
  for (std::size_t i = 0; i < BoardCells.size(); ++i)
    if (BoardCells[i].Name == name) return BoardCells[i].Address;
  throw "no such board parameter";
}

// Named addresses, checked against the table at compile time.
namespace Cells {
inline constexpr TCellAddress MinDiameter = CellOf("MinDiameter");
inline constexpr TCellAddress Heterogeneity = CellOf("Heterogeneity");
inline constexpr TCellAddress GaugeLength = CellOf("GaugeLength");
inline constexpr TCellAddress SectionCount = CellOf("SectionCount");
inline constexpr TCellAddress LoadingRate = CellOf("LoadingRate");
inline constexpr TCellAddress RateMultiplier = CellOf("RateMultiplier");
inline constexpr TCellAddress BaseTemperature = CellOf("BaseTemperature");
inline constexpr TCellAddress TemperatureStep = CellOf("TemperatureStep");
inline constexpr TCellAddress RepeatCount = CellOf("RepeatCount");
inline constexpr TCellAddress MeasureStep = CellOf("MeasureStep");
inline constexpr TCellAddress YoungModulus = CellOf("YoungModulus");
inline constexpr TCellAddress ActivationEnergy = CellOf("ActivationEnergy");
inline constexpr TCellAddress ElongationTarget = CellOf("ElongationTarget");
inline constexpr TCellAddress NeckRateLimit = CellOf("NeckRateLimit");
inline constexpr TCellAddress CycleLimit = CellOf("CycleLimit");
inline constexpr TCellAddress CurveTemperature = CellOf("CurveTemperature");
inline constexpr TCellAddress Amax = CellOf("Amax");
inline constexpr TCellAddress Amin = CellOf("Amin");
inline constexpr TCellAddress epsmax = CellOf("epsmax");
inline constexpr TCellAddress epsmin = CellOf("epsmin");
inline constexpr TCellAddress Ampl = CellOf("Ampl");
inline constexpr TCellAddress Krut = CellOf("Krut");
inline constexpr TCellAddress Position = CellOf("Position");
inline constexpr TCellAddress Shift = CellOf("Shift");
}  // namespace Cells

}  // namespace necksim
