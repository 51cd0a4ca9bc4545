// SPDX-License-Identifier: MIT
// What the window asks or tells: the message boxes a test expects, every field compared.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "app/apptest.h"
#include "app/qt/services.h"

namespace brivo::testing {

// The program's three kinds of box.
inline MessageRequest ErrorBox(std::string text) {
  return {std::move(text), "error", MsgButtons::Ok, MsgIcon::None, 0};
}
inline MessageRequest WarningBox(std::string text) {
  return {std::move(text), "Warning", MsgButtons::Ok, MsgIcon::Warning, 0};
}
// A question: OK and Cancel, with Cancel the default.
inline MessageRequest QuestionBox(std::string text) {
  return {std::move(text), "Warning", MsgButtons::OkCancel, MsgIcon::Warning, 1};
}

// After Save As: whether the saved file becomes the log in use (No the default).
inline MessageRequest LoadSavedBox() {
  return {"Saved. Open the saved file in place of the open log?", "Save As", MsgButtons::YesNo,
          MsgIcon::Question, 1};
}

// Expects exactly these boxes, in this order: text, caption, buttons, icon, default button.
// A failure names the test's line.
inline void ExpectAsked(const std::vector<MessageRequest>& shown, const std::vector<MessageRequest>& expected,
                        std::source_location where = std::source_location::current()) {
  const ::testing::ScopedTrace caller(where.file_name(), static_cast<int>(where.line()), "ExpectAsked");
  EXPECT_EQ(shown.size(), expected.size()) << "message boxes";
  for (std::size_t i = 0; i < std::min(shown.size(), expected.size()); ++i) {
    SCOPED_TRACE("message box " + std::to_string(i) + ": " + expected[i].text);
    EXPECT_EQ(shown[i].text, expected[i].text);
    EXPECT_EQ(shown[i].caption, expected[i].caption);
    EXPECT_EQ(shown[i].buttons, expected[i].buttons);
    EXPECT_EQ(shown[i].icon, expected[i].icon);
    EXPECT_EQ(shown[i].defaultButton, expected[i].defaultButton);
  }
}

// The same for the boxes the fake showed, which must also have used every answer queued for
// them, so that each answer went to a box the test expects.
inline void ExpectAsked(const MessageLog& messages, const std::vector<MessageRequest>& expected,
                        std::source_location where = std::source_location::current()) {
  ExpectAsked(messages.shown, expected, where);
  EXPECT_TRUE(messages.answers.empty()) << messages.answers.size() << " queued answers were not asked for";
}

}  // namespace brivo::testing
