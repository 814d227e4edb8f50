// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's own texts, byte for byte (some mix Latin and Cyrillic letters that look alike;
// copy them from here, never retype them).

#include <string_view>

namespace necksim::Texts {

// Supplies the fixed display texts as compile-time constants: whole messages and captions, and
// fragments that need a value placed before, after or between them. The views refer to string
// literals, so they stay valid for the whole run and can be passed by value. Blanks at either end
// belong to the text and must survive an edit.
inline constexpr std::string_view NoticeBoardTitle = "Доска Объявлений";
// ProgressPrefix and ProgressSuffix enclose a count and bring their own blanks: with 250 between
// them the line reads "исполнено 250 циклов".
inline constexpr std::string_view ProgressPrefix = "исполнено ";
inline constexpr std::string_view ProgressSuffix = " циклов";
inline constexpr std::string_view StopCycleLimit = "исполнено зад-е число циклов";
inline constexpr std::string_view StopNeckStrain = "превышена упр.деформ.в шейке";
inline constexpr std::string_view StopThickStrain = "малая упр.деф. в однор.части";
// The two closing blanks are part of the constant, so a comparison against a trimmed copy fails.
inline constexpr std::string_view StopNeckRate = "превышена скорость в шейке  ";
inline constexpr std::string_view StopElongation = "достигнуто заданное удлин-ие";
// Esc or a close request in the window while a command runs.
inline constexpr std::string_view StopInterrupted = "Расчёт прерван пользователем";
inline constexpr std::string_view HeterogeneityPrefix = "Неднородность dR<=";
inline constexpr std::string_view DiameterPrefix = "Dmin = ";
// size() counts bytes, not letters: in UTF-8 these two Cyrillic letters take four bytes, so don't
// use it to align columns.
inline constexpr std::string_view DiameterUnit = "мм";
inline constexpr std::string_view HeterogeneityUnit = "мкм";
// Unlike DiameterPrefix, the probe prefixes end right at the equals sign; a blank before the value
// has to come from the caller.
inline constexpr std::string_view ProbeMk2 = "mk2=";
inline constexpr std::string_view ProbeE = "E=";
inline constexpr std::string_view ProbeA = "A=";
inline constexpr std::string_view ProbeMLocal = "m лок =";
inline constexpr std::string_view ProbeMHomogeneous = "m одн=";
inline constexpr std::string_view ProbeMAverage = "m ср.=";
inline constexpr std::string_view ProbePcp1 = "Pcp1=";
inline constexpr std::string_view ProbePcp2 = "Pcp2=";
// The leading 0 and the runs of blanks are literal padding inside the label, not formatting
// applied later.
inline constexpr std::string_view Label1Prefix = "0     m лок.     =   ";
inline constexpr std::string_view Label2Prefix = "0     m одн.     =   ";
inline constexpr std::string_view Label3Prefix = "0     m средн. =   ";
inline constexpr std::string_view Label4Prefix = "0      E      =      ";
inline constexpr std::string_view Label5Prefix = "0      A      =      ";
inline constexpr std::string_view WindowCaption = "+";
inline constexpr std::string_view BitBtn2Caption = "Неоднородн-ть образца";
inline constexpr std::string_view BitBtn3Caption = "Образ кривой A(eps) ";
inline constexpr std::string_view RadioGroupCaption = "   Особенности расчётов";
inline constexpr std::string_view BitBtn4Caption = "Исполнить";
// The chart windows' overlay commands (Chart3 and Chart4; the measured curve Chart3 only).
inline constexpr std::string_view PinCurvesCaption = "Закрепить кривые";
inline constexpr std::string_view RemovePinnedCaption = "Убрать закреплённые";
inline constexpr std::string_view LoadMeasuredCaption = "Загрузить эксперимент…";
// By the Windows caption convention the ampersand marks the next letter as the keyboard shortcut;
// shown raw, it appears as a character.
inline constexpr std::string_view BitBtn1Caption = "&Close";
inline constexpr std::string_view Mode0 = "Повтор с изм.скор-и";
inline constexpr std::string_view Mode1 = "Повтор с изм.тем-ры";
inline constexpr std::string_view Mode2 = "Расчёт m, E и А(eps)";

}  // namespace necksim::Texts
