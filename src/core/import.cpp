#include "core/import.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/changes.h"
#include "core/session.h"
#include "core/logfile.h"

namespace brivo {

namespace {

// The first maxChars code points of a UTF-8 text, never cut inside a sequence.
std::string_view FirstChars(std::string_view text, int maxChars) {
  int n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (n == maxChars) return text.substr(0, i);
    ++n;
  }
  return text;
}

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

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Leading white space, an optional sign, then digits up to the first other character;
// saturates at the 32-bit limits.
int ReadLong(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::int64_t v = 0;
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min(v * 10 + (s[i] - '0'), kLimit);
  if (negative) return static_cast<int>(-v);
  return static_cast<int>(std::min<std::int64_t>(v, kLimit - 1));
}

// Why a refused text was refused, told from its whole first line: a reason that only the
// cut to kPasteMaxChars gives would not match what the user wrote.
Result Refused(std::string_view text) {
  const std::vector<std::string_view> tokens = SplitTabs(FirstLine(text));
  if (tokens.empty()) return Result::LineRefused(Refusal::Empty);
  int date = 0, time = 0, day = 0;
  const std::string first(tokens[0]);
  if (first.size() > static_cast<std::size_t>(kPasteDateMaxBytes) || !ParseDateText(first.c_str(), date, time, day))
    return Result::LineRefused(Refusal::BadDate, first);
  if (tokens.size() < 3) return Result::LineRefused(Refusal::TooFewFields);
  return Result::LineRefused(Refusal::Cut);
}

}  // namespace

Result ImportLine(Session& s, std::string_view text, Change* applied) {
  if (s.ViewMode >= kViewNext) return Result::LineRefused(Refusal::NextView);
  text = text.substr(0, text.find('\0'));  // the platform's text ends at its terminator
  const std::vector<std::string_view> tokens = SplitTabs(FirstLine(FirstChars(text, kPasteMaxChars)));

  Entry entry;
  if (tokens.empty() || tokens[0].size() > static_cast<std::size_t>(kPasteDateMaxBytes) ||
      !ParseDateText(std::string(tokens[0]).c_str(), entry.date, entry.time, entry.day) || tokens.size() < 3)
    return Refused(text);
  entry.subject = std::string(tokens[1]);
  entry.number = ReadLong(tokens[2]);
  std::vector<std::string> newTags;
  for (std::size_t i = 3; i < tokens.size(); ++i) {
    const int tag = FindOrAddTag(s, newTags, tokens[i]);
    if (std::find(entry.tags.begin(), entry.tags.end(), tag) == entry.tags.end())
      entry.tags.push_back(tag);
  }
  entry.mark = 1;
  Change change = MakeAddChange(s, std::move(entry), ChangeKind::Import, std::move(newTags));
  ApplyBeforeRefresh(s, change);  // fits: every tag is a known name or a new one
  if (applied) *applied = std::move(change);
  return {};
}

}  // namespace brivo
