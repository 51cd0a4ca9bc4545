// SPDX-License-Identifier: MIT
// The tags of one entry: a sequence of tag indexes with the std::vector<int> interface the
// program uses, holding up to two indexes inside itself. Nearly every entry has two tags or
// fewer, so a log of a million entries needs no heap block per entry for its tags.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
#include <span>
#include <vector>

namespace brivo {

class TagIndexes {
 public:
  using value_type = int;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = int&;
  using const_reference = const int&;
  using pointer = int*;
  using const_pointer = const int*;
  using iterator = int*;
  using const_iterator = const int*;

  TagIndexes() noexcept = default;
  TagIndexes(std::initializer_list<int> tags) { assign(tags.begin(), tags.end()); }
  TagIndexes(const std::vector<int>& tags) { assign(tags.begin(), tags.end()); }  // NOLINT: as a vector
  explicit TagIndexes(std::span<const int> tags) { assign(tags.begin(), tags.end()); }
  TagIndexes(const TagIndexes& other) { assign(other.begin(), other.end()); }
  TagIndexes(TagIndexes&& other) noexcept { Take(other); }
  ~TagIndexes() { Release(); }

  TagIndexes& operator=(const TagIndexes& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  TagIndexes& operator=(TagIndexes&& other) noexcept {
    if (this != &other) {
      Release();
      Take(other);
    }
    return *this;
  }

  operator std::vector<int>() const { return std::vector<int>(begin(), end()); }  // NOLINT

  int* data() noexcept { return OnHeap() ? Heap() : Inline(); }
  const int* data() const noexcept { return OnHeap() ? Heap() : Inline(); }
  iterator begin() noexcept { return data(); }
  iterator end() noexcept { return data() + size_; }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + size_; }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }

  size_type size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  size_type capacity() const noexcept { return OnHeap() ? static_cast<size_type>(Heap()[-1]) : kInline; }

  int& operator[](size_type i) noexcept { return data()[i]; }
  const int& operator[](size_type i) const noexcept { return data()[i]; }
  int& front() noexcept { return data()[0]; }
  const int& front() const noexcept { return data()[0]; }
  int& back() noexcept { return data()[size_ - 1]; }
  const int& back() const noexcept { return data()[size_ - 1]; }

  void clear() noexcept {
    Release();
    size_ = 0;
  }

  template <typename It>
  void assign(It first, It last) {
    const auto n = static_cast<size_type>(std::distance(first, last));
    if (n <= kInline) {
      int kept[kInline] = {};  // first may point into a block Release frees
      std::copy(first, last, kept);
      Release();
      std::memcpy(raw_, kept, sizeof raw_);
    } else if (n <= capacity()) {
      std::copy(first, last, Heap());
    } else {
      int* fresh = NewBlock(n);
      std::copy(first, last, fresh);
      Release();
      SetHeap(fresh);
    }
    size_ = static_cast<std::uint32_t>(n);
  }

  void push_back(int tag) { insert(end(), tag); }

  iterator insert(const_iterator pos, int tag) {
    const auto at = static_cast<size_type>(pos - begin());
    if (size_ < capacity()) {
      int* d = data();
      std::copy_backward(d + at, d + size_, d + size_ + 1);
      d[at] = tag;
      ++size_;
      return d + at;
    }
    // Full: a block twice as large (from the inline list, room for four).
    const std::uint32_t n = size_;
    int* fresh = NewBlock(2 * capacity());
    const int* d = data();
    std::copy(d, d + at, fresh);
    fresh[at] = tag;
    std::copy(d + at, d + n, fresh + at + 1);
    Release();
    SetHeap(fresh);
    size_ = n + 1;
    return fresh + at;
  }

  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }

  iterator erase(const_iterator first, const_iterator last) {
    const auto from = static_cast<size_type>(first - begin());
    const auto count = static_cast<size_type>(last - first);
    const std::uint32_t n = size_ - static_cast<std::uint32_t>(count);
    int* d = data();
    if (OnHeap() && n <= kInline) {
      // Back inside: an entry that lost its third tag holds no block.
      int kept[kInline] = {};
      std::copy(d + from + count, d + size_, std::copy(d, d + from, kept));
      Release();
      std::memcpy(raw_, kept, sizeof raw_);
    } else {
      std::copy(d + from + count, d + size_, d + from);
    }
    size_ = n;
    return data() + from;
  }

  friend bool operator==(const TagIndexes& a, const TagIndexes& b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const TagIndexes& a, const std::vector<int>& b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend std::ostream& operator<<(std::ostream& out, const TagIndexes& tags) {
    out << '{';
    for (size_type i = 0; i < tags.size(); ++i) out << (i ? ", " : " ") << tags[i];
    return out << (tags.empty() ? "}" : " }");
  }

 private:
  static constexpr size_type kInline = 2;

  // Up to kInline indexes in place, else a heap block [capacity, index...] whose second
  // element's address is kept here; the size says which.
  alignas(int) unsigned char raw_[kInline * sizeof(int)] = {};
  std::uint32_t size_ = 0;

  bool OnHeap() const noexcept { return size_ > kInline; }
  int* Inline() noexcept { return reinterpret_cast<int*>(raw_); }
  const int* Inline() const noexcept { return reinterpret_cast<const int*>(raw_); }
  int* Heap() const noexcept {
    int* p;
    std::memcpy(&p, raw_, sizeof p);
    return p;
  }

  // A block with room for n indexes; answers where the indexes go.
  static int* NewBlock(size_type n) {
    int* block = std::allocator<int>().allocate(n + 1);
    block[0] = static_cast<int>(n);
    return block + 1;
  }

  void SetHeap(int* p) noexcept { std::memcpy(raw_, &p, sizeof p); }

  void Release() noexcept {
    if (!OnHeap()) return;
    int* block = Heap() - 1;
    std::allocator<int>().deallocate(block, static_cast<size_type>(block[0]) + 1);
    std::memset(raw_, 0, sizeof raw_);
    size_ = 0;
  }

  void Take(TagIndexes& other) noexcept {
    std::memcpy(raw_, other.raw_, sizeof raw_);
    size_ = other.size_;
    std::memset(other.raw_, 0, sizeof other.raw_);
    other.size_ = 0;
  }
};

}  // namespace brivo
