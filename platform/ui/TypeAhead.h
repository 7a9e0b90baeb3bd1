// Finding an item of a list or a tree by typing the first letters of its text, as the common
// controls do: letters typed less than TypeAheadPauseMs after the previous one add to the text
// looked for, a longer pause starts a new one. A first letter is looked for after the current
// item, so typing one letter again and again steps through the items that begin with it; a
// longer text from the current item on. Texts compare without regard to case (A to Z), and the
// search wraps round to the first item.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rtl/SysUtils.h"

constexpr uint64_t TypeAheadPauseMs = 1000;

class TTypeAhead {
public:
    // The index of the item to select once ch was typed at now (milliseconds): count items,
    // the text of each from textOf, current the selected one (-1 for none); -1 when no item
    // begins with what was typed.
    int Type(char ch, uint64_t now, int count, int current,
             const std::function<AnsiString(int)>& textOf);
    // What is looked for now (tests and the views read it).
    const AnsiString& Typed() const { return FTyped; }

private:
    AnsiString FTyped;
    uint64_t FLastAt = 0;
};
