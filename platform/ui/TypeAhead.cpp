#include "platform/ui/TypeAhead.h"

namespace {

char Folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool BeginsWith(const AnsiString& text, const AnsiString& prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Folded(text[i]) != Folded(prefix[i])) return false;
    return true;
}

// The first item from start on (wrapping) whose text begins with prefix, or -1.
int FindFrom(int start, int count, const AnsiString& prefix,
             const std::function<AnsiString(int)>& textOf)
{
    for (int step = 0; step < count; ++step) {
        const int index = (start + step) % count;
        if (BeginsWith(textOf(index), prefix)) return index;
    }
    return -1;
}

// Whether every letter of the text is the same one ("aaa").
bool OneLetterRepeated(const AnsiString& text)
{
    for (const char c : text)
        if (Folded(c) != Folded(text[0])) return false;
    return true;
}

}  // namespace

int TTypeAhead::Type(char ch, uint64_t now, int count, int current,
                     const std::function<AnsiString(int)>& textOf)
{
    const bool startsAnew = FTyped.empty() || now - FLastAt >= TypeAheadPauseMs;
    // A blank begins no text (it is the space bar), but may stand inside one ("Used DLLs").
    if (startsAnew && ch == ' ') return -1;
    if (startsAnew) FTyped.clear();
    FLastAt = now;
    FTyped += ch;
    if (count <= 0) return -1;
    const int here = current >= 0 && current < count ? current : -1;
    // The longer text, from the current item on: it stays while it still matches. One letter
    // typed again and again is no longer text: it steps on, so that every item beginning with
    // it is reached ("s" four times: sd-pam, sh, sshd, systemd; not sshd after sd-pam).
    if (FTyped.size() > 1 && !OneLetterRepeated(FTyped))
        return FindFrom(here < 0 ? 0 : here, count, FTyped, textOf);
    // A first letter, or one letter typed again: the next item that begins with it.
    return FindFrom(here + 1, count, FTyped.substr(0, 1), textOf);
}
