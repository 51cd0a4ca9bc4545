// SPDX-License-Identifier: MIT
// What Brivo keeps in the state folder about the versions of a log it read and wrote: the
// merge base (the version last read that the other devices have too) and its own last
// write, which a sync merge (core/log/syncmerge.h) goes by.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/session.h"

namespace brivo {

struct FileIdentity;

// The log's target (path with links resolved), or empty when it has none.
std::string LogTarget(const std::string& path);
// The bytes of the file at path, at most limit of them; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path, std::size_t limit = std::string::npos);
// The merge base of the log at target: the hashes of the version `source`, sorted.
void SaveMergeBase(const std::string& target, const FileIdentity& source, std::vector<std::uint64_t> hashes);
// Notes version id of the log at target as Brivo's own write.
void SaveOwnWrite(const std::string& target, const FileIdentity& id);

// The hash by which the merge base knows a line.
std::uint64_t MergeLineHash(std::string_view line);

// The merge base of the log at CurrentFile: empty when none is kept.
std::vector<std::uint64_t> LoadMergeBase(const Session& s);

// After s read its log: the version read becomes the merge base, unless Brivo wrote that
// file on this machine (then it is not known to be on the other devices, even when an
// editor here has changed it in place since) or it is the base already. Nothing when s
// holds changes the file lacks.
void NoteVersionRead(const Session& s);
// After s wrote its log: that version is Brivo's own, so a later read of it leaves the base.
void NoteOwnWrite(const Session& s);

}  // namespace brivo
