// SPDX-License-Identifier: MIT
// The notifications of a build without a session bus (Windows).
#include "cli/notify.h"

namespace brivo::cli {

bool SendNotification(const std::string&, const std::string&, std::string& why) {
  why = "this brivo-cli was built without desktop notifications";
  return false;
}

}  // namespace brivo::cli
