// The rows of the Environment tab from a process's environment strings.
#pragma once

#include <utility>
#include <vector>

#include "platform/rtl/SysUtils.h"

// One row per line of the strings (EnvironmentLines: on Linux each string is one line, whole):
// the name before the first "=" and, as the value, what follows the first "=" of the first line
// whose name has the same key (EnvironmentNameKey: the name itself on Linux, the name without
// regard to case on NT). A line without a name (no "=", or "=" first)
// gives an empty name and the whole line. A line break inside a name or value shows as "\n" or
// "\r", so that a row never looks like two.
std::vector<std::pair<AnsiString, AnsiString>> EnvironmentRows(
    const std::vector<AnsiString>& strings);
