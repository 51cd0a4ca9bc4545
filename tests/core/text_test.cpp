#include <gtest/gtest.h>

#include "core/text.h"

namespace brivo {
namespace {

TEST(CharCountTest, CountsCodePoints) {
  EXPECT_EQ(CharCount(""), 0);
  EXPECT_EQ(CharCount("abc"), 3);
  EXPECT_EQ(CharCount("\xc3\xa4\xe6\x97\xa5\xf0\x9f\x98\x80"), 3);  // ä 日 😀
  EXPECT_EQ(CharCount("a\xff"), 2);
}

}  // namespace
}  // namespace brivo
