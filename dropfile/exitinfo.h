// EXITINFO.BBS, the binary record QuickBBS and RemoteAccess hand a door:
// read as a drop file of its own, and patched with a raised level when a
// BBS reads it back (Synchronet writes the QuickBBS 2.90 record beside
// DORINFOx.DEF and takes the level back from it after the door).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dropfile/drop_file_state.h"
#include "dropfile/caller_record.h"
#include "platform/clock.h"

namespace dropfile {

// Which record a file holds, by its length (as door kits tell them): the
// RemoteAccess 2 record is 2363 bytes; shorter ones from 437 bytes share
// QuickBBS's offsets for every field the door reads (QuickBBS 2.90's 903
// bytes, RemoteAccess 1's, QuickBBS 2.75's). kNone: too short to be one.
enum class ExitInfoLayout { kNone, kQuickBbs, kRemoteAccess2 };

ExitInfoLayout ExitInfoLayoutOf(std::size_t size);

// Where the layout keeps the caller's security level (16 bits, little
// endian): 373 in QuickBBS's record, 691 in RemoteAccess 2's.
std::size_t ExitInfoLevelOffset(ExitInfoLayout layout);

// EXITINFO.BBS read as the drop file: the caller's name (a Pascal string at
// 241), level, time limit in minutes, ANSI (bit 3 of the user's attributes)
// and screen length, and for RemoteAccess 2 the alias and screen width.
// Never handed back whole: the hand-back patches the level alone. A file too
// short for a record is a FormatError.
void ReadExitInfoBbs(const std::string& bytes, dropfile::DropFileState& door,
                     CallerRecord& caller, const platform::CivilTime& now);

// The record with `level` at its layout's place and every other byte as
// the BBS wrote it; the bytes unchanged when they are no record.
std::string ExitInfoWithLevel(const std::string& bytes, std::int32_t level);

}  // namespace dropfile
