#include "app/strings.h"

namespace brivo {

namespace {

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
    {kStrLoadSaved, "Load Saved File to Home. OK?"},
};

}  // namespace

std::string LoadString(int id) {
  for (const auto& s : kStrings)
    if (s.id == id) return s.text;
  return {};
}

}  // namespace brivo
