// The JSON form of a snapshot table: one document, an object whose one member, named after the
// command, is an array with one object per record; numbers are JSON numbers, flags booleans,
// lists of numbers arrays, texts strings (bytes that are not UTF-8 become U+FFFD). A table that
// could not be read has a second member, "error", with the reason.
#pragma once

#include <ostream>

#include "tools/snapshot/SnapshotTable.h"

void WriteJsonTable(std::ostream& out, const TSnapshotTable& table);
