// SPDX-License-Identifier: MIT
#include "core/log/import.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/text.h"
#include "core/log/logfile.h"
#include "core/model/changes.h"
#include "core/model/session.h"

namespace brivo {

namespace {

// The first line as the platform's tokenizer leaves it: line breaks in front of it stay,
// the text ends at the first break after it.
std::string_view FirstLine(std::string_view text) {
  const std::size_t start = text.find_first_not_of("\r\n");
  if (start == std::string_view::npos) return text;
  return text.substr(0, text.find_first_of("\r\n", start));
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t pos = 0;
  while (true) {
    pos = line.find_first_not_of('\t', pos);
    if (pos == std::string_view::npos) break;
    const std::size_t end = std::min(line.find('\t', pos), line.size());
    tokens.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return tokens;
}

}  // namespace

Result ImportLine(Session& s, std::string_view text, Change* applied) {
  if (IsNextView(s.ViewMode)) return Result::LineRefused(Refusal::NextView);
  text = text.substr(0, text.find('\0'));  // the platform's text ends at its terminator
  const std::vector<std::string_view> tokens = SplitTabs(FirstLine(text));
  if (tokens.empty()) return Result::LineRefused(Refusal::Empty);

  Entry entry;
  const std::string date(tokens[0]);
  if (date.size() > static_cast<std::size_t>(kPasteDateMaxBytes) ||
      !ParseDateText(date.c_str(), entry.date, entry.time, entry.day))
    return Result::LineRefused(Refusal::BadDate, date);
  if (tokens.size() < 3) return Result::LineRefused(Refusal::TooFewFields);
  entry.subject = std::string(tokens[1]);
  entry.number = LeadingNumber(tokens[2]);
  std::vector<std::string> newTags;
  for (std::size_t i = 3; i < tokens.size(); ++i) {
    const int tag = FindOrAddTag(s, newTags, tokens[i]);
    if (std::find(entry.tags.begin(), entry.tags.end(), tag) == entry.tags.end()) entry.tags.push_back(tag);
  }
  entry.mark = kMarkSelect;
  Change change = MakeAddChange(s, std::move(entry), ChangeKind::Import, std::move(newTags));
  ApplyBeforeRefresh(s, change);  // fits: every tag is a known name or a new one
  if (applied) *applied = std::move(change);
  return {};
}

}  // namespace brivo
