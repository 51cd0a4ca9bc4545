// SPDX-License-Identifier: MIT
#include "core/rules/headertext.h"

#include "core/model/ordering.h"
#include "core/model/session.h"

namespace brivo {

HeaderTexts AllHeaderTexts(const Session& s) {
  return {"Date", "Ival", "Subj:" + std::to_string(s.EntryList.size()), "Num"};
}

HeaderTexts ViewHeaderTexts(Session& s, int code, int tagRows) {
  if (code <= kHeaderNext) return {"Date", "Ival", "Tag:" + std::to_string(tagRows), "Total"};
  // Called only once the Next view has returned above. Besides giving the header's text it sets
  // the ViewAverage that the end row's cells read.
  std::string ival = ComputeViewAverage(s);
  const std::string rows = std::to_string(s.ViewIndex.size());
  // A code past the last tag name counts as a filter. For 12 rows, a tag named "fuel" gives
  // "[fuel]:12" and code -1 gives "[-Filter-]:12".
  const bool tagView = code > 0 && code < static_cast<int>(s.TagNames.size());
  std::string subj =
      tagView ? "[" + s.TagNames[static_cast<std::size_t>(code)] + "]:" + rows : "[-Filter-]:" + rows;
  return {"Date", std::move(ival), std::move(subj), std::to_string(s.ViewSum)};
}

}  // namespace brivo
