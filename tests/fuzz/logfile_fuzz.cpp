// SPDX-License-Identifier: MIT
// The log reader on any bytes: whatever loads has bytes, and those bytes load to the same
// entries and give the same bytes again.
#include <cstddef>
#include <cstdint>

#include "core/log/logfile.h"
#include "fuzzsupport.h"

using namespace brivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Session s;
  LoadLogBytes(s, std::string_view(reinterpret_cast<const char*>(data), size));
  const std::vector<std::string> loaded = fuzz::Entries(s, true);
  const std::vector<std::string> names = s.TagNames;

  const std::string bytes = LogBytes(s);
  s = Session{};
  LoadLogBytes(s, bytes);
  fuzz::Check(fuzz::Entries(s, true) == loaded, "save then load gives the same entries");
  fuzz::Check(s.TagNames == names, "save then load gives the same tags in the same order");
  fuzz::Check(LogBytes(s) == bytes, "a saved log saves to the same bytes");
  return 0;
}
