// The log reader on any bytes: whatever loads saves, and the saved file loads to the same
// entries and saves to the same bytes again.
#include <cstddef>
#include <cstdint>

#include "fuzzsupport.h"
#include "core/logfile.h"

using namespace brivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = fuzz::Scratch() + "/input.txt";
  const std::string saved = fuzz::Scratch() + "/saved.txt";
  fuzz::WriteBytes(input, std::string_view(reinterpret_cast<const char*>(data), size));
  store = Store{};
  fuzz::Check(LoadLogFile(input), "a readable file loads");
  const std::vector<std::string> loaded = fuzz::Entries(true);
  const std::vector<std::string> names = store.TagNames;

  fuzz::Check(SaveLogFile(saved, false), "the loaded log saves");
  const std::string bytes = fuzz::ReadBytes(saved);
  store = Store{};
  fuzz::Check(LoadLogFile(saved), "the saved file loads");
  fuzz::Check(fuzz::Entries(true) == loaded, "save then load gives the same entries");
  fuzz::Check(store.TagNames == names, "save then load gives the same tags in the same order");
  fuzz::Check(SaveLogFile(saved, false) && fuzz::ReadBytes(saved) == bytes, "a saved file saves to the same bytes");
  return 0;
}
