// SPDX-License-Identifier: MIT
// Checks that an entry holds what a log line of another holds.
#pragma once

#include <gtest/gtest.h>

#include "core/model/session.h"

namespace brivo::testing {

// Date, day, time, subject, number and tags as in expected; the mark and the intervals,
// which the refresh sets, are not compared.
inline void ExpectSameLine(const Entry& actual, const Entry& expected) {
  EXPECT_EQ(actual.date, expected.date);
  EXPECT_EQ(actual.day, expected.day);
  EXPECT_EQ(actual.time, expected.time);
  EXPECT_EQ(actual.subject, expected.subject);
  EXPECT_EQ(actual.number, expected.number);
  EXPECT_EQ(actual.tags, expected.tags);
}

}  // namespace brivo::testing
