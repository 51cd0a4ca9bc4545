// SPDX-License-Identifier: MIT
// The rows TAB-separated, bytes as they are: what scripts read.
#include <string>

#include "cli/output.h"
#include "cli/sink.h"
#include "core/rules/celltext.h"

namespace brivo::cli {

// Writes the header texts and then one line for each row by two paths: an entry row is formatted
// straight into the sink's buffer, the others go through a reused string.
bool WriteTsv(std::FILE* out, const Session& s, const HeaderTexts& header, const RowList& rows) {
  Sink sink(out);
  for (int c = 0; c < 4; ++c) {
    if (c > 0) sink.Put('\t');
    sink.Put(header[c]);
  }
  sink.Put('\n');
  // In a Next view this is 0, so its rows take the string path.
  const int entryRows = !IsNextView(s.ViewMode) ? s.ViewRowCount() : 0;
  EntryCells cells(s);
  std::string line;
  for (const int row : rows) {
    if (row >= 0 && row < entryRows) {
      const std::size_t e = cells.EntryOfRow(row);
      // The 1 is for the newline added after Row.
      char* p = sink.Room(cells.MaxRowBytes() + cells.Subject(e).size() + 1);
      p = cells.Row(p, e, '\t');
      *p++ = '\n';
      sink.Commit(p);
      continue;
    }
    line.clear();
    for (int c = 1; c <= 4; ++c) {
      if (c > 1) line += '\t';
      AppendCellText(s, row, c, line);
    }
    line += '\n';
    sink.Put(line);
  }
  return sink.Finish();
}

}  // namespace brivo::cli
