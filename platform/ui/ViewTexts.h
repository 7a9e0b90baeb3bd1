// How a view's drawing backends fit long texts: the widths of a fill's columns, and a cut text
// made into a tooltip that shows it whole.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/rtl/SysUtils.h"

// The columns' widths after a fill: each as wide as its longest text (wanted), never narrower
// than as written, and never wider than the room (the view's width) leaves beside the other
// columns at their own widths, so that one very long text cannot push the rest out of sight.
// A room of 0 or less is not known yet and bounds nothing.
std::vector<int> FitColumnWidths(const std::vector<int>& written, const std::vector<int>& wanted,
                                 int room);

// The longest line of a tooltip, in characters.
constexpr size_t TooltipLineLength = 160;

// The whole text in lines of at most lineLength characters (a tooltip is no wider than the
// screen): a line ends after the last '/' or blank that leaves it at least half as long, else
// at the length itself. Line breaks in the text stay.
AnsiString TooltipText(const AnsiString& text, size_t lineLength = TooltipLineLength);
