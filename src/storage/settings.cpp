/*
 * Defines the shared settings object and strings; WDay starts from kDefaultWDay.
 */
#include "storage/settings.h"

namespace brivo {

Settings settings;
std::string WDay = kDefaultWDay;
std::string CurrentFile;
std::string DefaultLogFile;

}  // namespace brivo
