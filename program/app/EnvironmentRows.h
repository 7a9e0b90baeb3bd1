// The rows of the Environment tab from a process's environment text.
#pragma once

#include <utility>
#include <vector>

#include "platform/rtl/SysUtils.h"

// One row per line (lines end at CR, LF or CR LF): the name before the first "=" and, as the
// value, what follows the first "=" of the first line whose name equals it without regard to
// case. A line without a name (no "=", or "=" first) gives an empty name and the whole line.
std::vector<std::pair<AnsiString, AnsiString>> EnvironmentRows(const AnsiString& environment);
