// Keeping the options record and the open file's path in the settings key ("registry")
// between runs.
#pragma once

#include <string>
#include <string_view>

#include "core/options.h"
#include "core/session.h"
#include "core/text.h"  // CharCount, by which the text limits count

namespace brivo {

// The key's operations, each value by value in a fixed order. A value of the wrong type,
// or a string longer than kMaxSettingText characters ("WDay" has no length limit), counts
// as missing and leaves its field as it was; values present are stored even when another
// is missing. Registry failures are never shown.

// Reads the five widths. Returns true iff all five were present; creates the key when absent.
bool LoadWidths(Session& s);
// Writes the five widths. Returns false iff the key could not be opened or created.
bool SaveWidths(Session& s);
// Reads "OpenFile" into CurrentFile, then the options, "WDay", "NextHeader" and the colours.
// Returns true iff every value was present; creates the key when absent.
bool LoadSettings(Session& s);
// Writes the options, "WDay", "NextHeader" and the colours (not "OpenFile").
// Returns false iff the key could not be opened or created.
bool SaveSettings(Session& s);
// Writes CurrentFile as "OpenFile". Returns false iff the key could not be opened or created.
bool SaveOpenFile(Session& s);
// Returns true iff the platform reports the key and all its values deleted.
bool DeleteSettings();

// Start-up's all-or-nothing loads. The widths are taken from the key only when all five
// are there; otherwise the unscaled defaults times displayScale are used and written back.
void StartupLoadWidths(Session& s, int displayScale);
// The other group likewise: when incomplete, CurrentFile becomes defaultLogFile, WDay the
// default names, the record its defaults, and lfHeight fontTextHeight unless that is 0.
void StartupLoadSettings(Session& s, int fontTextHeight, const std::string& defaultLogFile);
// Writes the options and then "OpenFile", as at the end of every start-up.
void StartupSaveSettings(Session& s);

}  // namespace brivo
