// SPDX-License-Identifier: MIT
#include "core/base/tagindexes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace brivo {
namespace {

// Every operation the program uses, across the move between inline and heap storage,
// against std::vector as the model.
TEST(TagListTest, BehavesAsAVectorAcrossInlineAndHeapStorage) {
  // The fixed seed makes the run repeat the same operations, so the step number printed on a
  // failure leads back to the same state.
  std::mt19937 random(7);
  TagIndexes tags;
  std::vector<int> model;
  for (int step = 0; step < 20000; ++step) {
    const int value = static_cast<int>(random() % 100);
    switch (random() % 7) {
      case 0:
      case 1:
        tags.push_back(value);
        model.push_back(value);
        break;
      case 2: {
        // The position may equal the size, so insertion at the end and into an empty list is
        // covered too.
        const std::size_t at = random() % (model.size() + 1);
        EXPECT_EQ(*tags.insert(tags.begin() + at, value), value);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), value);
        break;
      }
      case 3:
        if (!model.empty()) {
          const std::size_t from = random() % model.size();
          // With 5 elements and from = 3, count is 0, 1 or 2: the range may be empty or reach the
          // end, but never goes past it.
          const std::size_t count = random() % (model.size() - from + 1);
          tags.erase(tags.begin() + from, tags.begin() + from + count);
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(from),
                      model.begin() + static_cast<std::ptrdiff_t>(from + count));
        }
        break;
      case 4: {
        std::vector<int> fresh(random() % 6, value);
        tags.assign(fresh.begin(), fresh.end());
        model = fresh;
        break;
      }
      case 5: {
        TagIndexes copy = tags;
        // The model stays untouched here, so a copy, a move and an assignment must together leave
        // the contents as they were.
        TagIndexes moved = std::move(copy);
        EXPECT_TRUE(copy.empty());
        tags = moved;
        break;
      }
      default:
        if (random() % 8 == 0) {
          tags.clear();
          model.clear();
        }
    }
    ASSERT_EQ(tags, model) << "after step " << step;
    ASSERT_EQ(tags.size(), model.size());
    // A list of 13 has already been compared above; emptying it sends the run back through the
    // short lengths.
    if (model.size() > 12) {
      tags.clear();
      model.clear();
    }
  }
}

TEST(TagListTest, ConvertsToAndFromVectors) {
  const std::vector<int> three = {4, 2, 9};
  TagIndexes tags = three;
  EXPECT_EQ(static_cast<std::vector<int>>(tags), three);
  tags = {1};
  EXPECT_EQ(tags.front(), 1);
  EXPECT_EQ(tags.back(), 1);
  EXPECT_EQ(tags, (std::vector<int>{1}));
  EXPECT_FALSE(tags == three);
}

}  // namespace
}  // namespace brivo
