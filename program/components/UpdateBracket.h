// Holds a node or item collection's drawing back for a scope: BeginUpdate now, EndUpdate at the
// end of the scope, also when an event handler raised an exception.
#pragma once

template <class TItems>
class TUpdateBracket {
public:
    explicit TUpdateBracket(TItems& items) : FItems(items) { FItems.BeginUpdate(); }
    ~TUpdateBracket() { FItems.EndUpdate(); }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    TItems& FItems;
};
