/*
 * Leaves the entry as it is and answers 0 for a view.
 */
#include "views/tagplacing.h"

namespace brivo {

void PlaceTag(Entry&, int, int) {}
int ApplyTagToView(int, int, std::string_view) { return 0; }

}  // namespace brivo
