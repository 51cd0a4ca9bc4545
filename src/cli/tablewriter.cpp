// SPDX-License-Identifier: MIT
// The rows as aligned columns for a person at a terminal, coloured when asked.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "cli/output.h"
#include "cli/sink.h"
#include "core/rules/celltext.h"
#include "core/rules/rowcolours.h"

namespace brivo::cli {

namespace {

void PutColour(Sink& sink, const char* kind, ColorRef c) {
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "\x1b[%s;2;%u;%u;%um", kind, c & 0xFFu, (c >> 8) & 0xFFu,
                              (c >> 16) & 0xFFu);
  sink.Put(std::string_view(buf, static_cast<std::size_t>(n)));
}

using Cells = std::array<std::string, 4>;
constexpr bool kRightAligned[4] = {true, false, false, true};
constexpr std::string_view kGap = "  ";

// One row of aligned cells; without colours nothing trails the last text.
std::string Line(const Cells& cells, const std::array<int, 4>& widths, bool keepPadding) {
  std::string line;
  bool first = true;
  for (int c = 0; c < 4; ++c) {
    if (widths[c] < 0) continue;  // a column left out to fit
    const int pad = std::max(0, widths[c] - DisplayWidth(cells[c]));
    if (!first) line.append(kGap);
    first = false;
    if (kRightAligned[c]) line.append(static_cast<std::size_t>(pad), ' ');
    line.append(cells[c]);
    if (!kRightAligned[c] && c < 3) line.append(static_cast<std::size_t>(pad), ' ');
  }
  if (!keepPadding) line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

}  // namespace

bool WriteTable(std::FILE* out, const Session& s, const HeaderTexts& header, const RowList& rows,
                const TableStyle& style) {
  std::vector<Cells> cells(rows.size());
  std::array<int, 4> widths{};
  Cells head;
  for (int c = 0; c < 4; ++c) {
    head[c] = PrintableText(header[c]);
    widths[c] = DisplayWidth(head[c]);
  }
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 4; ++c) {
      cells[r][c] = PrintableText(CellText(s, rows[r], c + 1));
      widths[c] = std::max(widths[c], DisplayWidth(cells[r][c]));
    }
  if (style.maxColumns > 0) {
    // A row fits the terminal: the subject is cut with an ellipsis, and where even a short
    // one leaves no room the Ival column goes.
    const int gaps = 3 * static_cast<int>(kGap.size());
    int room = style.maxColumns - (widths[0] + widths[1] + widths[3] + gaps);
    if (room < 8 && widths[1] > 0) {
      room += widths[1] + static_cast<int>(kGap.size());
      widths[1] = -1;  // left out
    }
    room = std::max(room, 4);
    if (widths[2] > room) {
      widths[2] = room;
      head[2] = CutToWidth(head[2], room);
      for (Cells& row : cells) row[2] = CutToWidth(row[2], room);
    }
  }

  Sink sink(out);
  if (style.colour) sink.Put("\x1b[1m");
  sink.Put(Line(head, widths, style.colour));
  if (style.colour) sink.Put("\x1b[0m");
  sink.Put('\n');
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (style.colour) {
      const RowColour colours = RowColoursOfRow(s, rows[r]);
      PutColour(sink, "38", colours.text);
      PutColour(sink, "48", colours.background);
    }
    sink.Put(Line(cells[r], widths, style.colour));
    if (style.colour) sink.Put("\x1b[0m");
    sink.Put('\n');
  }
  return sink.Finish();
}

}  // namespace brivo::cli
