// SPDX-License-Identifier: MIT
// The reader's table of tag names: a name to its index, looked up once per tag of a line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace brivo {

// Tag name to index for one load: open addressing over views of names stored elsewhere.
// The names of a log are few and short and looked up per line: a name of up to 16 bytes
// is known by its length and two words of its bytes, compared without reading the name.
struct TagTable {
  // The first and last 8 bytes (4 under 8 bytes, each byte under 4); with the length,
  // the whole name up to 16 bytes.
  struct Key {
    std::uint64_t head = 0, tail = 0;
  };
  struct Slot {
    Key key;
    const char* data = nullptr;
    std::size_t size = 0;
    int index = -1;
  };
  std::vector<Slot> slots = std::vector<Slot>(256);
  std::size_t used = 0;

  static constexpr std::size_t kKeyed = 16;  // the longest name its key holds whole

  static Key KeyOf(std::string_view s) {
    Key k;
    const char* p = s.data();
    const std::size_t n = s.size();
    if (n >= 8) {
      std::memcpy(&k.head, p, 8);
      std::memcpy(&k.tail, p + n - 8, 8);
    } else if (n >= 4) {
      std::uint32_t head, tail;
      std::memcpy(&head, p, 4);
      std::memcpy(&tail, p + n - 4, 4);
      k.head = head;
      k.tail = tail;
    } else {
      for (std::size_t i = 0; i < n; ++i)
        k.head |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
    return k;
  }

  // Its top bits pick the slot.
  static std::uint64_t Hash(std::string_view s, const Key& k) {
    std::uint64_t h = k.head ^ std::rotl(k.tail, 29) ^ s.size();
    if (s.size() > kKeyed) {
      // Long names may share their ends: all their bytes count.
      const char* p = s.data();
      for (std::size_t n = s.size(); n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
      }
    }
    return h * 0x9E3779B97F4A7C15ull;
  }

  Slot& SlotOf(std::string_view s) {
    const Key k = KeyOf(s);
    const std::size_t mask = slots.size() - 1;
    const int shift = std::countl_zero(static_cast<std::uint64_t>(mask));
    for (auto i = static_cast<std::size_t>(Hash(s, k) >> shift);; i = (i + 1) & mask) {
      Slot& slot = slots[i];
      if (slot.index < 0) return slot;
      if (slot.size == s.size() && slot.key.head == k.head && slot.key.tail == k.tail &&
          (s.size() <= kKeyed || std::memcmp(slot.data, s.data(), s.size()) == 0))
        return slot;
    }
  }

  // -1 when the name is not in the table.
  int Find(std::string_view s) { return SlotOf(s).index; }

  // name must outlive the table and not be in it yet.
  void Add(std::string_view name, int index);
};

}  // namespace brivo
