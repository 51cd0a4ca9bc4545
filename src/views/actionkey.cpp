/*
 * Answers -1 and a default outcome for any row, changing nothing.
 */
#include "views/actionkey.h"

namespace brivo {

int EnterNextView(int) { return -1; }
ActionOutcome ActionKeyOnRow(int) { return {}; }

}  // namespace brivo
