// SPDX-License-Identifier: MIT
// The entry editor (kTemplateEntry): adds, edits or duplicates one entry, or shows a row
// read-only. Its entry points are EntryDialog and ViewEntryDialog (dialogs/dialogs.h).
#pragma once

namespace brivo {

// Control ids of kTemplateEntry.
inline constexpr int kEditSubject = 1000;
inline constexpr int kEditDate = 1001;
inline constexpr int kEditHasTime = 1009;
inline constexpr int kEditTime = 1002;
inline constexpr int kEditMinusBox = 1010;
inline constexpr int kEditNumber = 1003;
inline constexpr int kEditTagCombo = 1007;
inline constexpr int kEditTagList = 1039;
inline constexpr int kEditIns = 1040;
inline constexpr int kEditDel = 1041;
inline constexpr int kEditUp = 1042;
inline constexpr int kEditDn = 1043;

}  // namespace brivo
