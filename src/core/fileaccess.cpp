// The platform-free part of the file layer; the file calls are in fileaccess_posix.cpp or
// fileaccess_windows.cpp, chosen by CMake.
#include "core/fileaccess.h"

namespace brivo {

LogInput::~LogInput() {
  if (file) std::fclose(file);
}

LogLock::~LogLock() { UnlockLog(*this); }

}  // namespace brivo
