// SPDX-License-Identifier: MIT
// The options dialog (kTemplateOptions): the user options and WDay, and the
// deletion of the settings key. Its entry point is OptionDialog (dialogs/dialogs.h).
#pragma once

namespace brivo {

// Control ids of kTemplateOptions.
inline constexpr int kOptFont = 1214;
inline constexpr int kOptFontSpin = 1215;
inline constexpr int kOptClearType = 1007;
inline constexpr int kOptDayCount = 1008;
inline constexpr int kOptNum0Count = 1009;
inline constexpr int kOptAction = 1011;
inline constexpr int kOptActTag = 1218;
inline constexpr int kOptActTagSpin = 1219;
inline constexpr int kOptNoLimit = 1016;
inline constexpr int kOptWDay = 1216;
inline constexpr int kOptEditMinus = 1012;
inline constexpr int kOptEditTotal = 1014;
inline constexpr int kOptNextHeader = 1217;
inline constexpr int kOptDelReg = 1010;
inline constexpr int kOptNotify = 1020;
inline constexpr int kOptNotifyWithin = 1220;
inline constexpr int kOptNotifyWithinSpin = 1221;
inline constexpr int kOptCloseToTray = 1023;

}  // namespace brivo
