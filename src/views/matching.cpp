#include "views/matching.h"

namespace brivo {

bool EntryMatches(const FilterCriteria&, int) { return false; }

void BuildView(const FilterCriteria&, bool) {}

}  // namespace brivo
