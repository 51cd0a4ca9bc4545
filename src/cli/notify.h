// SPDX-License-Identifier: MIT
// Desktop notifications without the window: the freedesktop notification service on the
// session bus, or a stand-in where the build has none.
#pragma once

#include <string>

namespace brivo::cli {

// Sends one notification from Brivo. Returns false with a one-line reason in why when there
// is no session bus, no notification service on it, or it did not answer.
bool SendNotification(const std::string& summary, const std::string& body, std::string& why);

}  // namespace brivo::cli
