// SPDX-License-Identifier: MIT
// How a tag change records the entries it touched (TagChange::steps): for each, the gap
// from the previous touched index as a base-128 number, then where the tag was (a kTagWas
// value); the lists copied whole in TagChange::listed, in entry order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/changes.h"

namespace brivo {

// The touched entries of a tag change, one at a time, as its steps give them.
class StepReader {
 public:
  explicit StepReader(const TagChange& c) : c_(c) {}

  // False at the end, or when the steps are broken.
  bool Next() {
    if (done_ == c_.touched) return false;
    std::uint64_t gap = 0;
    for (int shift = 0;; shift += 7) {
      if (at_ >= c_.steps.size() || shift > 28) return false;
      const std::uint8_t b = c_.steps[at_++];
      gap |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) break;
    }
    if (at_ >= c_.steps.size()) return false;
    const std::uint64_t next = static_cast<std::uint64_t>(index_ + 1) + gap;
    if (next > static_cast<std::uint64_t>(INT32_MAX)) return false;
    index_ = static_cast<int>(next);
    was_ = c_.steps[at_++];
    listed_ = nullptr;
    if (was_ == kTagWasListed) {
      if (nextListed_ >= c_.listed.size()) return false;
      listed_ = &c_.listed[nextListed_++];
    }
    ++done_;
    return true;
  }
  bool Complete() const {
    return done_ == c_.touched && at_ == c_.steps.size() && nextListed_ == c_.listed.size();
  }

  int index() const { return index_; }
  std::uint8_t was() const { return was_; }
  const TagIndexes* listed() const { return listed_; }

 private:
  const TagChange& c_;
  std::size_t at_ = 0;
  int done_ = 0;
  int index_ = -1;
  std::uint8_t was_ = kTagWasAbsent;
  const TagIndexes* listed_ = nullptr;
  std::size_t nextListed_ = 0;
};

// Appends the touched entries of a tag change to its steps, in ascending index order.
class StepWriter {
 public:
  explicit StepWriter(TagChange& c) : c_(c) {}

  // Records entry index (above the last one added) and where the tag was in it.
  void Add(int index, std::uint8_t was) {
    auto gap = static_cast<std::uint32_t>(index - previous_ - 1);
    while (gap >= 0x80) {
      c_.steps.push_back(static_cast<std::uint8_t>(gap | 0x80));
      gap >>= 7;
    }
    c_.steps.push_back(static_cast<std::uint8_t>(gap));
    c_.steps.push_back(was);
    previous_ = index;
    ++c_.touched;
  }
  // The index added last; -1 before the first.
  int previous() const { return previous_; }

 private:
  TagChange& c_;
  int previous_ = -1;
};

}  // namespace brivo
