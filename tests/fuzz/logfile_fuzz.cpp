// The log reader on any bytes: whatever loads saves, and the saved file loads to the same
// entries and saves to the same bytes again.
#include <cstddef>
#include <cstdint>

#include "fuzzsupport.h"
#include "core/logfile.h"

using namespace brivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Session s;
  const std::string input = fuzz::Scratch() + "/input.txt";
  const std::string saved = fuzz::Scratch() + "/saved.txt";
  fuzz::WriteBytes(input, std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::Check(LoadLogFile(s, input).ok(), "a readable file loads");
  const std::vector<std::string> loaded = fuzz::Entries(s, true);
  const std::vector<std::string> names = s.TagNames;

  fuzz::Check(SaveLogFile(s, saved, false).ok(), "the loaded log saves");
  const std::string bytes = fuzz::ReadBytes(saved);
  s = Session{};
  fuzz::Check(LoadLogFile(s, saved).ok(), "the saved file loads");
  fuzz::Check(fuzz::Entries(s, true) == loaded, "save then load gives the same entries");
  fuzz::Check(s.TagNames == names, "save then load gives the same tags in the same order");
  fuzz::Check(SaveLogFile(s, saved, false).ok() && fuzz::ReadBytes(saved) == bytes, "a saved file saves to the same bytes");
  return 0;
}
