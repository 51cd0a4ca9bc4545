// SPDX-License-Identifier: MIT
// Private to the file layer: what its platform-free part (fileaccess.cpp) gives the
// platform halves (fileaccess_posix.cpp, fileaccess_windows.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/file/fileaccess.h"

namespace brivo::fileaccess_internal {

// FileIdentity::sample of a file of the given size: a hash of all of it up to 1 MiB, else
// of its first and last 64 KiB,
// read with readAt(into, bytes, offset), which answers false on a short or failed read
// (the sample is then 0).
std::uint64_t SampleOf(std::uint64_t size,
                       const std::function<bool(char* into, std::size_t n, std::uint64_t at)>& readAt);

// On POSIX systems: the identity of the open file fd, which must be readable.
FileIdentity IdentityOfDescriptor(int fd);

}  // namespace brivo::fileaccess_internal
