// TList and TStringList of the VCL's Classes unit.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/SysUtils.h"

// An ordered list of untyped pointers; it owns nothing.
class TList {
public:
    int Add(void* item)
    {
        FItems.push_back(item);
        return static_cast<int>(FItems.size()) - 1;
    }
    void* Get(int index) const { return FItems.at(static_cast<size_t>(index)); }
    void Put(int index, void* item) { FItems.at(static_cast<size_t>(index)) = item; }
    void Delete(int index) { FItems.erase(FItems.begin() + index); }
    int Count() const { return static_cast<int>(FItems.size()); }
    void Clear() { FItems.clear(); }
    // Removes the null entries.
    void Pack();
    int IndexOf(const void* item) const;

private:
    std::vector<void*> FItems;
};

// Every string followed by CR LF, made in one allocation: a string list's text, for strings that
// need no list around them (a snapshot makes one per process).
AnsiString LinesText(const std::vector<AnsiString>& strings);

// An ordered list of texts. Its text is every string followed by CR LF; setting it splits at
// CR, LF or CR LF. OnChange (not copied with the strings) hears every change.
class TStringList {
public:
    TStringList() = default;
    TStringList(const TStringList& other) : FStrings(other.FStrings) {}
    TStringList& operator=(const TStringList& other)
    {
        if (this != &other) {
            FStrings = other.FStrings;
            Changed();
        }
        return *this;
    }

    int Add(const AnsiString& s)
    {
        FStrings.push_back(s);
        Changed();
        return static_cast<int>(FStrings.size()) - 1;
    }
    const AnsiString& Get(int index) const { return FStrings.at(static_cast<size_t>(index)); }
    const AnsiString& operator[](int index) const { return Get(index); }
    void Put(int index, const AnsiString& s)
    {
        FStrings.at(static_cast<size_t>(index)) = s;
        Changed();
    }
    void Delete(int index)
    {
        FStrings.at(static_cast<size_t>(index));
        FStrings.erase(FStrings.begin() + index);
        Changed();
    }
    int Count() const { return static_cast<int>(FStrings.size()); }
    void Clear()
    {
        if (FStrings.empty()) return;
        FStrings.clear();
        Changed();
    }
    int IndexOf(const AnsiString& s) const;

    AnsiString Text() const;
    void SetText(const AnsiString& text);

    std::function<void()> OnChange;

private:
    void Changed()
    {
        if (OnChange) OnChange();
    }

    std::vector<AnsiString> FStrings;
};
