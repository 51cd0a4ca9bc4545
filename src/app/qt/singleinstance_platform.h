// SPDX-License-Identifier: MIT
// Private to the single-instance guard: what each platform's half (singleinstance_posix.cpp,
// singleinstance_windows.cpp) gives singleinstance.cpp, besides InstanceFolder().
#pragma once

#include <QString>

namespace brivo::singleinstance_internal {

// The local socket's name for the server called name; empty when there is no safe place to
// meet.
QString SocketName(const char* name);

}  // namespace brivo::singleinstance_internal
