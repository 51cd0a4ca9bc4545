// SPDX-License-Identifier: MIT
// The import of a line on any text: an entry is added only whole and valid, a refused line
// says why, and the log with the entry saves and loads back unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/base/calendar.h"
#include "core/log/import.h"
#include "core/log/logfile.h"
#include "fuzzsupport.h"

using namespace brivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Session s;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Result imported = ImportLine(s, text);
  const bool added = imported.ok();
  fuzz::Check(s.EntryList.size() == (added ? 1u : 0u), "one entry iff the import succeeded");
  if (!added) {
    fuzz::Check(s.TagNames.size() == 1, "a refused line registers no tag");
    fuzz::Check(imported.problems.size() == 1 && imported.problems[0].kind == Problem::Kind::LineRefused &&
                    Messages(imported).empty(),
                "a refused line says why and shows no box");
    return 0;
  }
  const Entry e = s.EntryList.Get(0);
  const SplitDate d = SplitDateKey(e.date);
  fuzz::Check(IsValidDate(d.year, d.month, d.day) && e.day == DayNumberOfKey(e.date),
              "the entry has a valid date");
  fuzz::Check(e.mark == kMarkSelect, "the pasted entry is the one to select");
  fuzz::Check(e.subject.find_first_of("\t\r\n") == std::string::npos, "the subject keeps the line structure");

  const std::vector<std::string> pasted = fuzz::Entries(s, false);
  const std::string saved = fuzz::Scratch() + "/pasted.txt";
  fuzz::Check(SaveLogFile(s, saved, false).ok(), "the log with the pasted entry saves");
  s = Session{};
  fuzz::Check(LoadLogFile(s, saved).ok(), "the saved file loads");
  fuzz::Check(fuzz::Entries(s, false) == pasted, "save then load gives the pasted entry");
  return 0;
}
