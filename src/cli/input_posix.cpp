// SPDX-License-Identifier: MIT
// Mapping by mmap. A file cut short by another program while it is mapped would fault on
// the lost pages; an import reads its input before it touches the log, so that stops the
// command with the log as it was.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/input.h"

namespace brivo::cli {

bool InputBytes::Map(const std::string& path) {
  // Only a regular file is opened here: an open and close of a named pipe would take a
  // writer's bytes away from the read that follows.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  void* p = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) return false;
  mapped_ = static_cast<const char*>(p);
  size_ = static_cast<std::size_t>(st.st_size);
  return true;
}

void InputBytes::Unmap() {
  if (mapped_) ::munmap(const_cast<char*>(mapped_), size_);
  mapped_ = nullptr;
  size_ = 0;
}

}  // namespace brivo::cli
