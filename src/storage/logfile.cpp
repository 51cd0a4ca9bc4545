#include "storage/logfile.h"

namespace brivo {

// Placeholder until the reader and writer land.
bool ParseDateText(const char*, int& date, int& time, int& day) {
  date = 20010101;
  time = 10000;
  day = 730486;
  return false;
}

bool LoadLogFile(const std::string&) { return false; }

bool SaveLogFile(const std::string&, bool) { return false; }

}  // namespace brivo
