// SPDX-License-Identifier: MIT
// The fixture of the window's tests: CoreTest's fakes in the test's own record of the
// window's hooks, with a message box that records what it shows and answers from a queue.
#pragma once

#include <deque>
#include <vector>

#include "app/qt/services.h"
#include "support/fakes.h"

namespace brivo::testing {

// Records every message box and answers from a queue (Ok when it is empty).
struct MessageLog {
  std::vector<MessageRequest> shown;
  std::deque<MsgResult> answers;
};

// Fills services with platform's hooks and a message box that records into messages.
inline void InstallWindowFakes(Services& services, const Platform& platform, MessageLog& messages) {
  services = Services{};
  static_cast<Platform&>(services) = platform;
  services.messageBox = [&messages](const MessageRequest& r) {
    messages.shown.push_back(r);
    if (messages.answers.empty()) return MsgResult::Ok;
    const MsgResult a = messages.answers.front();
    messages.answers.pop_front();
    return a;
  };
}

class AppTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    messages = MessageLog{};
    InstallWindowFakes(services, platform, messages);
    hooks = &services;
    s.platform = hooks;
  }
  void TearDown() override {
    services = Services{};
    CoreTest::TearDown();
  }

  // The window's hooks: the session runs on them, and the test hands them to what it builds.
  Services services;
  MessageLog messages;
};

}  // namespace brivo::testing
