// SPDX-License-Identifier: MIT
#include "app/strings.h"

namespace brivo {

namespace {

// Holds the program's texts in a constant table and looks them up by id with a linear search. The
// second lookup fills numbered places in a single pass over the text.
struct StringResource {
  int id;
  const char* text;
};

constexpr StringResource kStrings[] = {
    {kStrFile, "File"},
    {kStrOk, "OK"},
    {kStrCancel, "Cancel"},
    {kStrView, "View"},
    {kStrDeleteData, "Delete the data."},
    {kStrDeleteSettings,
     "This command deletes the registry of settings.\n\nAll the settings are initialized. OK?"},
    {kStrWeekdays, "SunMonTueWedThuFriSat"},
    {kStrLoadSaved, "Saved. Open the saved file in place of the open log?"},
    {kStrReplaceFile, "%1 already exists.\nDo you want to replace it?"},
    {kStrReplaceLogWithView,
     "This replaces the log with the %1 entries of this view; the other %2 entries are removed from the "
     "file."},
};

}  // namespace

std::string LoadString(int id) {
  for (const auto& s : kStrings)
    if (s.id == id) return s.text;
  return {};
}

// "%1" takes the first value. A place without a value is copied as it stands: "%3" with two values
// stays "%3". One digit counts, so "%12" is the first value followed by "2".
std::string LoadString(int id, std::initializer_list<std::string_view> values) {
  const std::string text = LoadString(id);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] != '%' || next < '1' || next > '9' || static_cast<std::size_t>(next - '1') >= values.size()) {
      out += text[i];
      continue;
    }
    // Put in as it is: a "%2" inside the first value stays.
    out += values.begin()[next - '1'];
    // Steps over the digit as well; the loop's own increment passes the percent sign.
    ++i;
  }
  return out;
}

}  // namespace brivo
