// SPDX-License-Identifier: MIT
// The rows and tables as JSON, typed, UTF-8.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/output.h"
#include "cli/sink.h"
#include "core/base/calendar.h"
#include "core/base/text.h"
#include "core/rules/celltext.h"

namespace brivo::cli {

namespace {

using Json = nlohmann::ordered_json;

// Zero padding keeps the parts at fixed places: year 2024, month 3, day 5 gives "2024-03-05".
Json DateJson(int dateKey) {
  const SplitDate d = SplitDateKey(dateKey);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

Json DayJson(int day) { return DateJson(DateKeyOfDayNumber(day)); }

// The time counts minutes from midnight, so 545 gives "09:05". A value outside the day becomes
// null, which also keeps both parts to the two digits that the small buffer is sized for.
Json TimeJson(int time) {
  if (time < 0 || time >= kMinutesPerDay) return nullptr;
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", time / 60, time % 60);
  return text;
}

// Returns a reference, so the fallback is a static string that outlives the call. Tag 0, a
// negative tag and one past the end of the table all give that empty name, which RowJson leaves
// out of an entry's tags.
const std::string& TagName(const Session& s, int tag) {
  static const std::string kNone;
  return tag > 0 && static_cast<std::size_t>(tag) < s.TagNames.size()
             ? s.TagNames[static_cast<std::size_t>(tag)]
             : kNone;
}

// The typed fields of a row, in the order of its cells; the cells are added by the caller.
Json RowJson(const Session& s, int row) {
  Json j;
  if (IsNextView(s.ViewMode)) {
    const NextRow& r = s.NextList[static_cast<std::size_t>(row)];
    if (r.tag == 0) {
      j["kind"] = "today";
      j["date"] = DayJson(r.day);
      return j;
    }
    // A tag used once has no interval: its row shows that day, and predicts nothing.
    j["kind"] = "tag";
    j["date"] = DayJson(r.day);
    j["interval"] = r.count > 0 ? Json(r.interval) : Json(nullptr);
    j["tag"] = RepairedUtf8(TagName(s, r.tag));
    // The stored count is of intervals, one fewer than the uses: 2 intervals mean 3 uses. Widening
    // before the addition keeps it from overflowing an int.
    j["count"] = std::int64_t{r.count} + 1;
    j["total"] = r.numberSum;
    return j;
  }
  const int n = s.ViewRowCount();
  if (row < n) {
    const EntryView e = s.View(static_cast<std::size_t>(s.EntryOfRow(row)));
    const int interval = s.ViewMode == ViewKind::All ? e.tagInterval : e.viewInterval;
    j["kind"] = "entry";
    j["date"] = DateJson(e.date);
    j["time"] = TimeJson(e.time);
    // A negative interval stands for none and becomes null, as does any interval while they are
    // not shown.
    j["interval"] = s.IntervalsShown == 0 || interval < 0 ? Json(nullptr) : Json(interval);
    j["subject"] = RepairedUtf8(e.subject);
    j["number"] = e.number;
    Json tags = Json::array();
    for (const int t : e.tags)
      if (!TagName(s, t).empty()) tags.push_back(RepairedUtf8(TagName(s, t)));
    j["tags"] = std::move(tags);
    return j;
  }
  // The end row: a view's predicted day, mean interval and mean number; nothing for all.
  j["kind"] = "end";
  j["date"] = nullptr;
  j["interval"] = nullptr;
  j["number"] = nullptr;
  if (s.ViewMode == ViewKind::All) return j;
  const std::size_t members = s.ViewIndex.size();
  // One member has no interval to average, so a prediction takes at least two. With the last
  // member on day 100 and a mean of 7, the row shows day 107.
  if (members >= 2 && s.IntervalsShown == 1) {
    j["date"] = DayJson(s.EntryList[static_cast<std::size_t>(s.ViewIndex.back())].day + s.ViewAverage);
    j["interval"] = s.ViewAverage;
  }
  // The test keeps a count of zero from being a divisor; the number is then 0, not null.
  j["number"] = s.ViewCount == 0 ? std::int64_t{0} : s.ViewSum / s.ViewCount;
  return j;
}

// A cell as JSON: a number when it is one whole, null for "-", else its text.
Json CellJson(const std::string& cell) {
  if (cell == "-") return nullptr;
  // The character test keeps strtod from accepting words such as "inf" or "nan", hex and
  // exponents.
  if (!cell.empty() && cell.find_first_not_of("-0123456789.") == std::string::npos) {
    char* end = nullptr;
    const double value = std::strtod(cell.c_str(), &end);
    // strtod must have used the whole cell: "2024-03-05" passes the character test, but parsing
    // stops after 2024, so it stays text.
    if (end == cell.c_str() + cell.size()) {
      if (cell.find('.') == std::string::npos) return static_cast<long long>(value);
      return value;
    }
  }
  return RepairedUtf8(cell);
}

// An underscore goes in only where a capital follows a small letter: "TagName" gives "tag_name",
// while "ID" gives "id". Only ASCII letters change.
std::string SnakeCase(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c >= 'A' && c <= 'Z') {
      if (i > 0 && name[i - 1] >= 'a' && name[i - 1] <= 'z') out += '_';
      out += static_cast<char>(c + 32);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// With lines set, each row is an object on its own line, with no brackets or commas; otherwise the
// rows form one array.
bool WriteJson(std::FILE* out, const Session& s, const RowList& rows, bool lines) {
  Sink sink(out);
  if (!lines) sink.Put('[');
  bool first = true;
  for (const int row : rows) {
    Json j = RowJson(s, row);
    Json cells = Json::array();
    for (int c = 1; c <= 4; ++c) cells.push_back(RepairedUtf8(CellText(s, row, c)));
    j["cells"] = std::move(cells);
    // The separator comes before a row, so no comma is left after the last one.
    if (!lines) sink.Put(first ? "\n" : ",\n");
    first = false;
    // An indent of -1 keeps the object on one line, which the lines form relies on; the replace
    // handler stops dump from throwing on ill-formed UTF-8.
    sink.Put(j.dump(-1, ' ', false, Json::error_handler_t::replace));
    if (lines) sink.Put('\n');
  }
  if (!lines) sink.Put(rows.empty() ? "]\n" : "\n]\n");
  return sink.Finish();
}

bool WriteCellsJson(std::FILE* out, const std::vector<std::vector<std::string>>& rows) {
  Sink sink(out);
  sink.Put('[');
  std::vector<std::string> keys;
  if (!rows.empty())
    for (const std::string& name : rows[0]) keys.push_back(SnakeCase(name));
  for (std::size_t r = 1; r < rows.size(); ++r) {
    Json j = Json::object();
    // Both bounds matter: a short row just lacks the later keys, and cells beyond the header have
    // no key and are dropped.
    for (std::size_t c = 0; c < rows[r].size() && c < rows[0].size(); ++c)
      j[keys[c]] = c == 0 ? Json(RepairedUtf8(rows[r][c]))
                          : CellJson(rows[r][c]);  // a tag or a date named by digits stays text
    sink.Put(r == 1 ? "\n" : ",\n");
    sink.Put(j.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
  sink.Put(rows.size() <= 1 ? "]\n" : "\n]\n");
  return sink.Finish();
}

}  // namespace brivo::cli
