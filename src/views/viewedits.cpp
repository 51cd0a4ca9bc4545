/*
 * Answers each call with a fixed value and touches no state: -1 for a row, false for a question, a
 * default-built result for a change.
 */
#include "views/viewedits.h"

namespace brivo {

void ResetViewState() {}
int MarkedEntryRow() { return -1; }
bool ReverseApplies() { return false; }
void ReverseView() {}
bool ReverseCommand() { return false; }
ViewChange RemoveViewRow(int, bool) { return {}; }
ViewChange DeleteFocusedRow(int) { return {}; }
ViewChange TakeRowOut(int) { return {}; }
ColumnSortOutcome SortViewByColumn(int, int) { return {}; }
int RefreshAfterEntryChange() { return -1; }
ViewChange RefreshAfterTagIns(int) { return {}; }

}  // namespace brivo
