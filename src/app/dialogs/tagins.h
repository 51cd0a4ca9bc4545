// SPDX-License-Identifier: MIT
// The tag insertion dialog (kTemplateTagIns): a tag to put on, or take off, every entry of
// the view shown. Its entry point is TagInsDialog (dialogs/dialogs.h).
#pragma once

#include <string>

namespace brivo {

struct Platform;

// Control ids of kTemplateTagIns.
inline constexpr int kTagInsName = 1019;
inline constexpr int kTagInsFirst = 1012;
inline constexpr int kTagInsSecond = 1013;
inline constexpr int kTagInsThird = 1014;
inline constexpr int kTagInsLast = 1015;
inline constexpr int kTagInsDel = 1016;

// The name offered for a throw-away tag at the local time now by platform's clock (none:
// the system's): "_tmp20240115_093005".
std::string TimeStampTagName(const Platform* platform);

}  // namespace brivo
