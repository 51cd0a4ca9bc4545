// SPDX-License-Identifier: MIT
// The program's string table.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace brivo {

inline constexpr int kStrFile = 40008;
inline constexpr int kStrOk = 40012;
inline constexpr int kStrCancel = 40015;
inline constexpr int kStrView = 40023;
inline constexpr int kStrDeleteData = 40024;
inline constexpr int kStrDeleteSettings = 40025;
inline constexpr int kStrWeekdays = 40026;
inline constexpr int kStrLoadSaved = 40027;
inline constexpr int kStrReplaceFile = 40028;         // %1 the path
inline constexpr int kStrReplaceLogWithView = 40038;  // %1 the view's entries, %2 the others

// The string with this id (UTF-8); empty for an id the table does not hold.
std::string LoadString(int id);
// The same with each "%1", "%2", ... replaced by that value (the first, the second, ...).
std::string LoadString(int id, std::initializer_list<std::string_view> values);

}  // namespace brivo
