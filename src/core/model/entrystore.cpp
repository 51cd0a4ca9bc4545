// SPDX-License-Identifier: MIT
#include "core/model/entrystore.h"

#include <climits>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/base/calendar.h"

namespace brivo {
namespace {

// Below this much, waste is not worth a pass over the entries.
constexpr std::size_t kWasteWorthCompacting = 4096;

// The size of the base-128 length WriteSubject puts before a subject: 1 byte up to 127, 2 from 128
// to 16383. DropSubject relies on it matching what was written, or textLive_ would drift.
std::size_t LengthBytes(std::size_t n) {
  std::size_t bytes = 1;
  for (; n >= 0x80; n >>= 7) ++bytes;
  return bytes;
}

// Appends the subject's length and bytes to text; answers where they start.
std::uint32_t WriteSubject(PodBuffer<char>& text, std::string_view subject) {
  const std::size_t at = text.size();
  std::size_t n = subject.size();
  const std::size_t bytes = LengthBytes(n) + n;
  // The records address the text with 32 bits.
  if (at + bytes > UINT32_MAX) throw std::length_error("the log's subjects pass 4 GiB");
  char* p = text.Grow(bytes);
  // Seven bits a byte, lowest first, the high bit set on all but the last: 300 becomes AC 02.
  // SubjectAt reads it back the same way.
  for (; n >= 0x80; n >>= 7) *p++ = static_cast<char>((n & 0x7f) | 0x80);
  *p++ = static_cast<char>(n);
  if (!subject.empty()) std::memcpy(p, subject.data(), subject.size());
  return static_cast<std::uint32_t>(at);
}

// The ints a record occupies in the pool: none for a lone tag, which sits in tagsAt itself, and
// one extra for the count in front of a long list. The pool passed in must be the one tagsAt
// refers to.
std::size_t PoolInts(const EntryRecord& r, const PodBuffer<int>& pool) {
  if (r.tagCount < 2) return 0;
  if (r.tagCount < kPooledTagCount) return r.tagCount;
  return 1 + static_cast<std::size_t>(pool[static_cast<std::size_t>(r.tagsAt)]);
}

}  // namespace

// A plain cast would wrap a large value into some other time, so values too big become kNoTime and
// values too small stop at INT16_MIN.
std::int16_t StoredTime(int time) {
  if (time > INT16_MAX) return static_cast<std::int16_t>(kNoTime);
  if (time < INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(time);
}

// Byte 0 of the text is a zero length, so subjectAt 0 reads as the empty subject without a special
// case.
EntryStore::EntryStore() { text_.push_back(0); }

std::span<const int> EntryStore::Tags(std::size_t i) const noexcept {
  const EntryRecord& r = records_[i];
  // A span of one tag points into the record itself, so moving or overwriting the record
  // invalidates it, not just a change of the pool.
  if (r.tagCount <= 1) return {&r.tagsAt, r.tagCount};
  const int* at = pool_.data() + r.tagsAt;
  if (r.tagCount < kPooledTagCount) return {at, r.tagCount};
  return {at + 1, static_cast<std::size_t>(*at)};
}

EntryView EntryStore::View(std::size_t i) const noexcept {
  const EntryRecord& r = records_[i];
  EntryView v;
  v.mark = r.mark;
  v.date = r.date;
  v.time = r.time;
  v.day = r.day;
  v.tagInterval = r.tagInterval;
  v.viewInterval = r.viewInterval;
  v.number = r.number;
  v.subject = SubjectAt(r.subjectAt);
  v.tags = Tags(i);
  return v;
}

Entry EntryStore::Get(std::size_t i) const {
  const EntryRecord& r = records_[i];
  Entry e;
  e.mark = r.mark;
  e.date = r.date;
  e.time = r.time;
  e.day = r.day;
  e.tagInterval = r.tagInterval;
  e.viewInterval = r.viewInterval;
  e.number = r.number;
  const std::span<const int> tags = Tags(i);
  e.tags.assign(tags.begin(), tags.end());
  e.subject = std::string(SubjectAt(r.subjectAt));
  return e;
}

std::uint32_t EntryStore::PlaceSubject(std::string_view subject) {
  if (subject.empty()) return 0;
  if (subject.data() >= text_.data() && subject.data() < text_.data() + text_.size()) {
    const std::string copy(subject);  // the text may move as it grows
    return PlaceSubject(copy);
  }
  const std::uint32_t at = WriteSubject(text_, subject);
  // Counts the length bytes as well as the subject, the same amount DropSubject later takes off.
  textLive_ += text_.size() - at;
  if (startsKept_) {
    GrowStarts();
    // Byte 130 is bit 2 of word 2. The words must be grown first, as the text has just become
    // longer.
    starts_[at / 64] |= std::uint64_t{1} << (at % 64);
  }
  return at;
}

void EntryStore::GrowStarts() const {
  const std::size_t words = text_.size() / 64 + 1;
  if (starts_.size() < words) {
    const std::size_t more = words - starts_.size();
    std::memset(starts_.Grow(more), 0, more * sizeof(std::uint64_t));
  }
}

const std::uint64_t* EntryStore::SubjectStarts() const {
  if (!startsKept_) {
    starts_.Truncate(0);
    GrowStarts();
    // Each step jumps from one subject's start to the byte after its end. It starts at 1 because
    // byte 0 is the empty subject, and it ends because every placed subject takes at least two
    // bytes.
    for (std::size_t at = 1; at < text_.size();) {
      starts_[at / 64] |= std::uint64_t{1} << (at % 64);
      const std::string_view subject = SubjectAt(static_cast<std::uint32_t>(at));
      at = static_cast<std::size_t>(subject.data() + subject.size() - text_.data());
    }
    startsKept_ = true;
  }
  return starts_.data();
}

void EntryStore::PlaceTags(EntryRecord& r, std::span<const int> tags) {
  const std::size_t n = tags.size();
  if (n <= 1) {
    r.tagCount = static_cast<std::uint8_t>(n);
    r.tagsAt = n == 1 ? tags[0] : 0;
    return;
  }
  if (tags.data() >= pool_.data() && tags.data() < pool_.data() + pool_.size()) {
    const std::vector<int> copy(tags.begin(), tags.end());  // the pool may move as it grows
    PlaceTags(r, copy);
    return;
  }
  // Offsets into the pool are ints. The extra 1 leaves room for the count of a long list, and
  // throwing here leaves both r and the pool as they were.
  if (pool_.size() + n + 1 > static_cast<std::size_t>(INT_MAX)) throw std::length_error("too many tags");
  r.tagsAt = static_cast<int>(pool_.size());
  // Up to 254 tags the byte holds the count. A list of 255 takes 256 ints, its count first, and
  // tagsAt points at that count.
  if (n < kPooledTagCount) {
    r.tagCount = static_cast<std::uint8_t>(n);
  } else {
    r.tagCount = kPooledTagCount;
    pool_.push_back(static_cast<int>(n));
  }
  pool_.Append(tags.data(), n);
  poolLive_ += PoolInts(r, pool_);
}

void EntryStore::DropSubject(const EntryRecord& r) noexcept {
  if (r.subjectAt == 0) return;
  const std::size_t n = SubjectAt(r.subjectAt).size();
  textLive_ -= LengthBytes(n) + n;
}

// Must run while the record still has its old tagCount and tagsAt, since the size is worked out
// from them.
void EntryStore::DropTags(const EntryRecord& r) noexcept { poolLive_ -= PoolInts(r, pool_); }

void EntryStore::Fill(EntryRecord& r, const Entry& e) {
  r.date = e.date;
  r.day = e.day;
  r.tagInterval = e.tagInterval;
  r.viewInterval = e.viewInterval;
  r.number = e.number;
  r.time = StoredTime(e.time);
  r.mark = static_cast<std::uint8_t>(e.mark);
  r.subjectAt = PlaceSubject(e.subject);
  PlaceTags(r, e.tags);
}

void EntryStore::push_back(const Entry& e) {
  EntryRecord r;
  Fill(r, e);
  records_.push_back(r);
}

EntryStore::iterator EntryStore::insert(const_iterator at, const Entry& e) {
  // Kept as an index because the insertion may move the records, which would leave at dangling.
  const auto index = static_cast<std::size_t>(at - records_.begin());
  EntryRecord r;
  Fill(r, e);
  records_.Insert(index, r);
  return records_.begin() + index;
}

void EntryStore::Set(std::size_t i, const Entry& e) {
  EntryRecord r;
  // The new contents are placed before the old are dropped, and the record is stored before
  // compaction, which keeps only what the records point at.
  Fill(r, e);
  DropSubject(records_[i]);
  DropTags(records_[i]);
  records_[i] = r;
  CompactIfWasteful();
}

void EntryStore::SetSubject(std::size_t i, std::string_view subject) {
  const std::uint32_t at = PlaceSubject(subject);
  DropSubject(records_[i]);
  records_[i].subjectAt = at;
  CompactIfWasteful();
}

void EntryStore::SetTags(std::size_t i, std::span<const int> tags) {
  // Placed into a scratch record so that the old list can still be measured by DropTags. If
  // placing throws, the entry keeps its tags.
  EntryRecord placed;
  PlaceTags(placed, tags);
  DropTags(records_[i]);
  records_[i].tagCount = placed.tagCount;
  records_[i].tagsAt = placed.tagsAt;
  CompactIfWasteful();
}

EntryStore::iterator EntryStore::erase(const_iterator first, const_iterator last) {
  const auto from = static_cast<std::size_t>(first - records_.begin());
  const auto to = static_cast<std::size_t>(last - records_.begin());
  for (std::size_t i = from; i < to; ++i) {
    DropSubject(records_[i]);
    DropTags(records_[i]);
  }
  records_.Erase(from, to);
  CompactIfWasteful();
  return records_.begin() + from;
}

void EntryStore::EraseWhere(const std::vector<char>& erased) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    // Entries past the end of erased are kept: flags 1, 0, 1 on four entries leave the second and
    // fourth. Survivors move down in place, as kept never passes i.
    if (i < erased.size() && erased[i]) {
      DropSubject(records_[i]);
      DropTags(records_[i]);
      continue;
    }
    records_[kept++] = records_[i];
  }
  records_.Truncate(kept);
  CompactIfWasteful();
}

void EntryStore::clear() {
  records_.Release();
  text_.Release();
  text_.push_back(0);
  starts_.Release();
  startsKept_ = false;
  pool_.Release();
  textLive_ = poolLive_ = 0;
}

void EntryStore::Append(const EntryRecord& fields, std::string_view subject, std::span<const int> tags) {
  EntryRecord& r = *records_.Grow(1);
  r = fields;
  r.subjectAt = PlaceSubject(subject);
  PlaceTags(r, tags);
}

void EntryStore::CompactIfWasteful() {
  // Byte 0 is neither live nor waste. Compaction needs waste above both the live bytes and 4096,
  // so 5000 live bytes tolerate 5000 wasted ones. This keeps the copying rare relative to the
  // bytes dropped.
  const std::size_t textWaste = text_.size() - 1 - textLive_;
  if (textWaste > textLive_ && textWaste > kWasteWorthCompacting) {
    PodBuffer<char> text;
    text.reserve(textLive_ + 1);
    text.push_back(0);
    // SubjectAt still reads the old text_ here, so the new block may replace it only after the
    // loop. Every subject gets a new offset, which is why the start bits are discarded.
    for (EntryRecord& r : records_)
      if (r.subjectAt != 0) r.subjectAt = WriteSubject(text, SubjectAt(r.subjectAt));
    text_ = std::move(text);
    starts_.Release();
    startsKept_ = false;
  }
  const std::size_t poolWaste = pool_.size() - poolLive_;
  if (poolWaste > poolLive_ && poolWaste * sizeof(int) > kWasteWorthCompacting) {
    PodBuffer<int> pool;
    pool.reserve(poolLive_);
    for (EntryRecord& r : records_) {
      const std::size_t n = PoolInts(r, pool_);
      // For a record with no pooled list, tagsAt is the tag itself or 0, so it must not be
      // rewritten as an offset.
      if (n == 0) continue;
      const int at = static_cast<int>(pool.size());
      pool.Append(pool_.data() + r.tagsAt, n);
      r.tagsAt = at;
    }
    pool_ = std::move(pool);
  }
}

}  // namespace brivo
