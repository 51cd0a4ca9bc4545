// SPDX-License-Identifier: MIT
// What the core tells: the messages a test expects, every field compared.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "core/base/result.h"

namespace brivo::testing {

// The program's three kinds of message.
inline Message ErrorMessage(std::string text) { return {std::move(text), "error", MessageKind::Error}; }
inline Message WarningMessage(std::string text) { return {std::move(text), "Warning", MessageKind::Warning}; }
// A warning that offers to go on (OK, the default, or Cancel).
inline Message OfferMessage(std::string text) { return {std::move(text), "Warning", MessageKind::Offer}; }

// Expects exactly these messages, in this order: text, caption, kind. A failure names the
// test's line.
inline void ExpectTold(const std::vector<Message>& told, const std::vector<Message>& expected,
                       std::source_location where = std::source_location::current()) {
  const ::testing::ScopedTrace caller(where.file_name(), static_cast<int>(where.line()), "ExpectTold");
  EXPECT_EQ(told.size(), expected.size()) << "messages";
  for (std::size_t i = 0; i < std::min(told.size(), expected.size()); ++i) {
    SCOPED_TRACE("message " + std::to_string(i) + ": " + expected[i].text);
    EXPECT_EQ(told[i].text, expected[i].text);
    EXPECT_EQ(told[i].caption, expected[i].caption);
    EXPECT_EQ(told[i].kind, expected[i].kind);
  }
}

}  // namespace brivo::testing
