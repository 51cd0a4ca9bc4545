/*
 * Finds the reason for a refusal by splitting the line again and testing it step by step; the
 * first test that fails gives the message.
 */
#include "cli/refusal.h"

#include <string_view>
#include <vector>

#include "core/logfile.h"
#include "core/import.h"

namespace brivo::cli {

std::string RefusalReason(const std::string& line) {
  // The tokens as the import sees them: the first line, runs of TABs as one separator.
  std::string_view text = line;
  const std::size_t start = text.find_first_not_of("\r\n");
  if (start != std::string_view::npos) text = text.substr(0, text.find_first_of("\r\n", start));
  std::vector<std::string_view> tokens;
  for (std::size_t pos = 0; (pos = text.find_first_not_of('\t', pos)) != std::string_view::npos;) {
    const std::size_t end = text.find('\t', pos);
    tokens.push_back(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    if (end == std::string_view::npos) break;
    pos = end;
  }
  if (tokens.empty()) return "the line is empty";
  const std::string date(tokens[0]);
  int key = 0, time = 0, day = 0;
  // The length is tested first, so an overlong token never reaches ParseDateText.
  if (date.size() > static_cast<std::size_t>(kPasteDateMaxBytes) || !ParseDateText(date.c_str(), key, time, day))
    return "'" + date + "' is not a valid date";
  if (tokens.size() < 3)
    return "a line needs a date, a subject and a number, separated by TABs";
  // The date parses and there are enough tokens, so the cause is something not tested here, such
  // as the text of the number.
  return "the line was refused";
}

}  // namespace brivo::cli
