// The output form of the snapshot tool: tab-separated fields, one record per line.
#pragma once

#include <ostream>
#include <vector>

#include "platform/Win32.h"
#include "tools/snapshot/SnapshotTable.h"
#include "platform/rtl/SysUtils.h"

// Tab, line feed, carriage return and backslash as \t \n \r \\, every other control byte as
// \xHH (two lower-case hexadecimal digits), so that a field never breaks its line or its row.
AnsiString EscapeField(const AnsiString& field);

// The escaped fields joined by tabs, ended by a line feed.
void WriteRow(std::ostream& out, const std::vector<AnsiString>& fields);

// The text form of a table: its column names as the first row, then one row per record;
// numbers in decimal, flags as 1 or 0, lists of numbers joined by commas.
void WriteTextTable(std::ostream& out, const TSnapshotTable& table);
