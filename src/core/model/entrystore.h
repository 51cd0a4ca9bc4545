// SPDX-License-Identifier: MIT
// The log's entries in memory: a 32-byte record each, the subjects in one block of text
// and the tag lists of more than one tag in one shared array, both addressed by offset.
// A log of a million entries then takes about the size of its file, in three blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/podbuffer.h"
#include "core/base/tagindexes.h"

namespace brivo {

// Entry::mark: what a refresh or a view rebuild does with the entry.
inline constexpr int kMarkNone = 0;
inline constexpr int kMarkSelect = 1;  // select it after the next refresh
inline constexpr int kMarkInView = 2;  // a member of the view being rebuilt

// One entry as a value of its own, as the editor, the clipboard, a change record or an
// undo step holds it; the list stores it as an EntryRecord.
struct Entry {
  int mark = kMarkNone;
  int date = 0;  // DateKey
  int time = 0;  // minutes since midnight; >= kMinutesPerDay means none (kNoTime is stored)
  int day = 0;   // DayNumberOfKey(date)
  int tagInterval = 0;
  int viewInterval = 0;
  int number = 0;
  TagIndexes tags;      // indexes into TagNames, distinct, in the entry's order
  std::string subject;  // UTF-8
};

// The fields of an entry in the list or of an Entry, with views of its subject and tags
// that hold until the list or the Entry changes.
struct EntryView {
  int mark = kMarkNone;
  int date = 0;
  int time = 0;
  int day = 0;
  int tagInterval = 0;
  int viewInterval = 0;
  int number = 0;
  std::string_view subject;
  std::span<const int> tags;

  EntryView() = default;
  EntryView(const Entry& e)  // NOLINT: an Entry reads as its view
      : mark(e.mark),
        date(e.date),
        time(e.time),
        day(e.day),
        tagInterval(e.tagInterval),
        viewInterval(e.viewInterval),
        number(e.number),
        subject(e.subject),
        tags(e.tags) {}
};

// EntryRecord::tagCount of a list too long for the byte: the pool holds its count first.
inline constexpr std::uint8_t kPooledTagCount = 255;

// An entry as the list stores it. Subject and tags are reached through the store.
struct EntryRecord {
  int date = 0;  // as in Entry
  int day = 0;
  int tagInterval = 0;
  int viewInterval = 0;
  int number = 0;
  std::int16_t time = 0;  // StoredTime of Entry::time
  std::uint8_t mark = kMarkNone;
  std::uint8_t tagCount = 0;    // kPooledTagCount: the count is the pool's int at tagsAt
  std::uint32_t subjectAt = 0;  // where the subject's length and bytes start in the text
  int tagsAt = 0;               // the only tag, or where the tags start in the pool
};
static_assert(sizeof(EntryRecord) <= 32, "a million entries must fit in 32 MB");

// A time of day as a record holds it: any time past the day stays one (kNoTime).
std::int16_t StoredTime(int time);

class EntryStore {
 public:
  using iterator = EntryRecord*;
  using const_iterator = const EntryRecord*;

  EntryStore();

  std::size_t size() const noexcept { return records_.size(); }
  bool empty() const noexcept { return records_.empty(); }
  EntryRecord& operator[](std::size_t i) noexcept { return records_[i]; }
  const EntryRecord& operator[](std::size_t i) const noexcept { return records_[i]; }
  iterator begin() noexcept { return records_.begin(); }
  iterator end() noexcept { return records_.end(); }
  const_iterator begin() const noexcept { return records_.begin(); }
  const_iterator end() const noexcept { return records_.end(); }
  EntryRecord& front() noexcept { return records_[0]; }
  EntryRecord& back() noexcept { return records_[size() - 1]; }
  const EntryRecord& front() const noexcept { return records_[0]; }
  const EntryRecord& back() const noexcept { return records_[size() - 1]; }

  // The views hold until the next call that changes the store.
  std::string_view Subject(std::size_t i) const noexcept { return SubjectAt(records_[i].subjectAt); }
  std::span<const int> Tags(std::size_t i) const noexcept;
  // The block every subject lies in, with bytes between them that belong to none.
  std::string_view Text() const noexcept { return {text_.data(), text_.size()}; }
  // The subject whose length is at byte at of Text(). From byte 1 on, the text is every
  // subject ever placed (in use or dropped) one after the other, the next one starting
  // where this one ends; a record's subjectAt is one of them, or 0 for the empty one.
  std::string_view SubjectInText(std::size_t at) const noexcept {
    return SubjectAt(static_cast<std::uint32_t>(at));
  }
  // Where the subjects of SubjectInText start, bit k of word k / 64 for byte k: made by a
  // walk along the text when first asked for, then kept as subjects are placed, so that a
  // search of the text finds a hit's subject without walking to it. The bits hold until
  // the next call that changes the store.
  const std::uint64_t* SubjectStarts() const;
  EntryView View(std::size_t i) const noexcept;
  // The first of entry i's tags; 0 for none.
  int FirstTag(std::size_t i) const noexcept {
    const EntryRecord& r = records_[i];
    return r.tagCount == 0 ? 0 : r.tagCount == 1 ? r.tagsAt : Tags(i)[0];
  }
  // Entry i as a value of its own.
  Entry Get(std::size_t i) const;

  void push_back(const Entry& e);
  iterator insert(const_iterator at, const Entry& e);
  // Entry i becomes e, every field.
  void Set(std::size_t i, const Entry& e);
  void SetSubject(std::size_t i, std::string_view subject);
  void SetTags(std::size_t i, std::span<const int> tags);
  iterator erase(const_iterator at) { return erase(at, at + 1); }
  iterator erase(const_iterator first, const_iterator last);
  // Erases every entry i with erased[i] nonzero, keeping the others' order.
  void EraseWhere(const std::vector<char>& erased);
  void clear();
  void reserve(std::size_t entries) { records_.reserve(entries); }

  // For a loader: appends an entry of these fields (its subject and tags aside), taking
  // subject and tags as they are; textBytes is room to keep for the subjects.
  void Append(const EntryRecord& fields, std::string_view subject, std::span<const int> tags);
  void ReserveText(std::size_t textBytes) { text_.reserve(textBytes); }

  // Counts every change but an entry added at the end: equal revisions of one store mean
  // its first entries are still the same, in the same order. A sort that moves records
  // directly calls Reordered.
  std::uint64_t Revision() const noexcept { return revision_; }
  void Reordered() noexcept { Changed(); }

  // What is known of the entries, kept with them and lost with any change but entries
  // added at the end: the first KnownDateOrder() are in date order (ordering.h's
  // InDateOrder finds it out), the tag intervals of the first KnownIntervals() are those
  // ComputeTagIntervals gives.
  std::size_t KnownDateOrder() const noexcept { return knownDateOrder_; }
  void KnowDateOrder(std::size_t n) const noexcept { knownDateOrder_ = n; }
  std::size_t KnownIntervals() const noexcept { return knownIntervals_; }
  void KnowIntervals(std::size_t n) noexcept { knownIntervals_ = n; }

  // Bytes of subjects and tag lists no entry holds; the store drops them once they
  // outgrow the ones in use.
  std::size_t Garbage() const noexcept {
    return text_.size() - 1 - textLive_ + (pool_.size() - poolLive_) * sizeof(int);
  }

 private:
  PodBuffer<EntryRecord> records_;
  PodBuffer<char> text_;  // each subject as its length (base 128) and bytes; 0: the empty one
  PodBuffer<int> pool_;   // tag lists of two tags or more
  std::size_t textLive_ = 0;
  std::size_t poolLive_ = 0;
  std::uint64_t revision_ = 0;
  mutable std::size_t knownDateOrder_ = 0;
  std::size_t knownIntervals_ = 0;

  void Changed() noexcept {
    ++revision_;
    knownDateOrder_ = 0;
    knownIntervals_ = 0;
  }
  mutable PodBuffer<std::uint64_t> starts_;  // SubjectStarts, once asked for
  mutable bool startsKept_ = false;

  std::string_view SubjectAt(std::uint32_t at) const noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(text_.data() + at);
    std::size_t n = *p++;
    if (n >= 0x80) {
      n &= 0x7f;
      for (int shift = 7;; shift += 7) {
        const std::size_t b = *p++;
        n |= (b & 0x7f) << shift;
        if (b < 0x80) break;
      }
    }
    return {reinterpret_cast<const char*>(p), n};
  }

  std::uint32_t PlaceSubject(std::string_view subject);
  void PlaceTags(EntryRecord& r, std::span<const int> tags);
  void DropSubject(const EntryRecord& r) noexcept;
  void DropTags(const EntryRecord& r) noexcept;
  void Fill(EntryRecord& r, const Entry& e);
  void CompactIfWasteful();
  // Grows starts_, zeroed, to a bit for every byte of the text.
  void GrowStarts() const;
};

}  // namespace brivo
