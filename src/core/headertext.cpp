/*
 * Builds the four column titles from the global store's counts, average and sum, with the view
 * code choosing the third title's label.
 */
#include "core/headertext.h"

#include "core/ordering.h"
#include "core/store.h"

namespace brivo {

HeaderTexts AllHeaderTexts() {
  return {"Date", "Ival", "Subj:" + std::to_string(store.EntryList.size()), "Num"};
}

HeaderTexts ViewHeaderTexts(int code, int tagRows) {
  if (code < -99) return {"Date", "Ival", "Tag:" + std::to_string(tagRows), "Total"};
  std::string ival = ComputeViewAverage();
  const std::string rows = std::to_string(store.ViewIndex.size());
  // With 3 tag names, code 2 is a tag view; 0 and 3 get the filter label, so TagNames stays in
  // range.
  const bool tagView = code > 0 && code < static_cast<int>(store.TagNames.size());
  std::string subj = tagView ? "[" + store.TagNames[static_cast<std::size_t>(code)] + "]:" + rows
                             : "[-Filter-]:" + rows;
  return {"Date", std::move(ival), std::move(subj), std::to_string(store.ViewSum)};
}

}  // namespace brivo
