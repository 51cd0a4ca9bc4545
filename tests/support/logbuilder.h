// SPDX-License-Identifier: MIT
// The entry builder of the tests, and small helpers that read a session back.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/base/calendar.h"
#include "core/model/session.h"
#include "core/model/tagplacing.h"

namespace brivo::testing {

// The one way tests make an entry: dated `date` (a DateKey), with the day number the log
// reader derives from it; tags by their indexes in TagNames, no time unless given.
inline Entry MakeEntry(int date, std::string subject, int number = 0, std::vector<int> tags = {},
                       int time = kNoTime) {
  Entry e;
  e.date = date;
  e.day = DayNumberOfKey(date);
  e.time = time;
  e.subject = std::move(subject);
  e.number = number;
  e.tags = std::move(tags);
  return e;
}

// The indexes of these tag names in s, in order; a name s lacks is added to it.
inline std::vector<int> TagsOf(Session& s, const std::vector<std::string>& names) {
  std::vector<int> tags;
  for (const auto& name : names) tags.push_back(s.FindOrAddTag(name));
  return tags;
}

// Appends an entry with its tags named; returns its index.
inline int AddEntry(Session& s, int date, const std::string& subject, int number = 0,
                    const std::vector<std::string>& tags = {}, int time = kNoTime) {
  s.AppendEntry(MakeEntry(date, subject, number, TagsOf(s, tags), time));
  return static_cast<int>(s.EntryList.size()) - 1;
}

// Appends entries on the given DayNumbers, numbered as given.
inline void AddDays(Session& s, const std::vector<int>& days, const std::vector<int>& numbers = {}) {
  for (std::size_t i = 0; i < days.size(); ++i) {
    AddEntry(s, DateKeyOfDayNumber(days[i]), "e" + std::to_string(i), i < numbers.size() ? numbers[i] : 0);
  }
}

// Every entry of s as a value of its own, in list order.
inline std::vector<Entry> Entries(const Session& s) {
  std::vector<Entry> out;
  for (std::size_t i = 0; i < s.EntryList.size(); ++i) out.push_back(s.EntryList.Get(i));
  return out;
}

// PlaceTag on entry i of the list.
inline void PlaceTagAt(Session& s, std::size_t i, int tag, int position) {
  TagIndexes tags(s.Tags(i));
  PlaceTag(tags, tag, position);
  s.EntryList.SetTags(i, tags);
}

inline std::vector<int> ViewIntervals(const Session& s) {
  std::vector<int> out;
  for (int i : s.ViewIndex) out.push_back(s.EntryList[static_cast<std::size_t>(i)].viewInterval);
  return out;
}

inline std::vector<std::string> Subjects(const Session& s, const std::vector<int>& indexes) {
  std::vector<std::string> out;
  for (int i : indexes) out.push_back(s.EntryList.Get(static_cast<std::size_t>(i)).subject);
  return out;
}

inline std::vector<std::string> AllSubjects(const Session& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.EntryList.size(); ++i) out.push_back(std::string(s.Subject(i)));
  return out;
}

}  // namespace brivo::testing
