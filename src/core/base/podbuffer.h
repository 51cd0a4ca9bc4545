// SPDX-License-Identifier: MIT
// A growable array of trivially copyable values on malloc/realloc. Growing a buffer of
// many megabytes lets the system move its pages instead of copying them, so a large log
// never holds two copies of its entries while it loads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace brivo {

template <class T>
class PodBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  PodBuffer() noexcept = default;
  PodBuffer(const PodBuffer& other) { Append(other.data_, other.size_); }
  PodBuffer(PodBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  ~PodBuffer() { std::free(data_); }
  PodBuffer& operator=(const PodBuffer& other) {
    if (this != &other) {
      size_ = 0;
      Append(other.data_, other.size_);
    }
    return *this;
  }
  PodBuffer& operator=(PodBuffer&& other) noexcept {
    if (this != &other) {
      std::free(data_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }

  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  T& operator[](std::size_t i) noexcept { return data_[i]; }
  const T& operator[](std::size_t i) const noexcept { return data_[i]; }
  T* begin() noexcept { return data_; }
  T* end() noexcept { return data_ + size_; }
  const T* begin() const noexcept { return data_; }
  const T* end() const noexcept { return data_ + size_; }

  void clear() noexcept { size_ = 0; }
  // Frees the memory too.
  void Release() noexcept {
    std::free(std::exchange(data_, nullptr));
    size_ = capacity_ = 0;
  }

  void reserve(std::size_t n) {
    if (n <= capacity_) return;
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void* grown = std::realloc(data_, n * sizeof(T));
    if (!grown) throw std::bad_alloc();
    data_ = static_cast<T*>(grown);
    capacity_ = n;
  }

  // Room for n more, growing geometrically; returns where they go. The caller fills them
  // before anything reads them.
  T* Grow(std::size_t n) {
    if (size_ + n > capacity_) reserve(std::max(size_ + n, capacity_ < 16 ? 16 : capacity_ * 2));
    T* at = data_ + size_;
    size_ += n;
    return at;
  }

  void push_back(const T& value) {
    const T copy = value;  // value may live in this buffer
    *Grow(1) = copy;
  }

  // `from` must not point into this buffer.
  void Append(const T* from, std::size_t n) {
    if (n == 0) return;
    std::memcpy(static_cast<void*>(Grow(n)), from, n * sizeof(T));
  }

  void Insert(std::size_t at, const T& value) {
    const T copy = value;
    Grow(1);
    std::memmove(static_cast<void*>(data_ + at + 1), data_ + at, (size_ - 1 - at) * sizeof(T));
    data_[at] = copy;
  }

  void Erase(std::size_t first, std::size_t last) {
    std::memmove(static_cast<void*>(data_ + first), data_ + last, (size_ - last) * sizeof(T));
    size_ -= last - first;
  }

  void Truncate(std::size_t n) noexcept { size_ = n < size_ ? n : size_; }

 private:
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace brivo
