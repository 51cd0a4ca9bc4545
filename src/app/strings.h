// The program's string table.
#pragma once

#include <string>

namespace brivo {

inline constexpr int kStrFile = 40008;
inline constexpr int kStrOk = 40012;
inline constexpr int kStrCancel = 40015;
inline constexpr int kStrView = 40023;
inline constexpr int kStrDeleteData = 40024;
inline constexpr int kStrDeleteSettings = 40025;
inline constexpr int kStrWeekdays = 40026;
inline constexpr int kStrLoadSaved = 40027;

// The string with this id (UTF-8); empty for an id the table does not hold.
std::string LoadString(int id);

}  // namespace brivo
