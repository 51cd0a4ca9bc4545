// SPDX-License-Identifier: MIT
#include "core/log/tagtable.h"

namespace brivo {

void TagTable::Add(std::string_view name, int index) {
  // At least half the slots stay empty, so SlotOf's probe ends; the 129th name grows 256 slots to
  // 512.
  if (2 * (used + 1) > slots.size()) {
    std::vector<Slot> old(slots.size() * 2);
    // Swapped first, since SlotOf below probes slots.
    old.swap(slots);
    for (const Slot& slot : old)
      if (slot.index >= 0) SlotOf(std::string_view(slot.data, slot.size)) = slot;
  }
  SlotOf(name) = Slot{KeyOf(name), name.data(), name.size(), index};
  ++used;
}

}  // namespace brivo
