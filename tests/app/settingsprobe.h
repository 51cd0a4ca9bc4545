// SPDX-License-Identifier: MIT
// A second run of the window's test program that reads the settings key both ways, with
// the window's own store and with brivo-cli's reader, in the environment it was started
// in: each environment is a process of its own, as it is for the window.
#pragma once

namespace brivo::testing {

// The argument that starts the probe instead of the tests.
inline constexpr const char* kSettingsProbeArgument = "--settings-probe";

// Prints one line for the key's presence, one for each stored value and one for the
// Documents folder, each as the window and as the reader see it; 0 iff they all agree.
int SettingsProbeMain();

}  // namespace brivo::testing
