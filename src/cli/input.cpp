// SPDX-License-Identifier: MIT
#include "cli/input.h"

#include "cli/commands.h"

namespace brivo::cli {

InputBytes::~InputBytes() { Unmap(); }

bool InputBytes::Read(const std::string& path, std::string& why) {
  Unmap();
  read_.clear();
  if (path != "-" && Map(path)) return true;
  return ReadInput(path, read_, why);
}

}  // namespace brivo::cli
