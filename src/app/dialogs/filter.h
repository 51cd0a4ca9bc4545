// SPDX-License-Identifier: MIT
// The filter dialog (kTemplateFilter): the criteria of a view. Its entry point is
// FilterDialog (dialogs/dialogs.h).
#pragma once

namespace brivo {

// Control ids of kTemplateFilter.
inline constexpr int kFilterText = 1019;
inline constexpr int kFilterSubj = 1004;
inline constexpr int kFilterOr = 1005;
inline constexpr int kFilterNot = 1007;
inline constexpr int kFilterIgnore = 1006;
inline constexpr int kFilterUseFrom = 1008;
inline constexpr int kFilterFrom = 1016;
inline constexpr int kFilterUseTo = 1009;
inline constexpr int kFilterTo = 1017;
inline constexpr int kFilterUseMin = 1010;
inline constexpr int kFilterMin = 1018;
inline constexpr int kFilterUseMax = 1011;
inline constexpr int kFilterMax = 1022;
inline constexpr int kFilterNoZero = 1012;

}  // namespace brivo
