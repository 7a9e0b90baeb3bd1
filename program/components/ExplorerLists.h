// The folders a tree asks for and the files a bound list view asks for: small owning lists that
// the application fills in its event handlers and the views empty into their nodes and items.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/ui/Component.h"
#include "platform/rtl/SysUtils.h"

// One sub-folder: the node made for it takes Name as its text and Data as its data; when
// HasChildren is set the node gets a placeholder child so that it can be expanded.
class TFolder : public TObject {
public:
    void* Data = nullptr;
    AnsiString Name;
    bool HasChildren = false;
};

// An ordered list of folders that owns its entries.
class TFolderList : public TObject {
public:
    TFolderList() = default;
    ~TFolderList() override;

    void AddItem(const AnsiString& Name, void* Data, bool HasChildren);
    int GetCount() const { return FList.Count(); }
    TFolder* GetItem(int Index) const { return static_cast<TFolder*>(FList.Get(Index)); }
    // Destroys every entry and empties the list.
    void Clear();

private:
    TList FList;
};

// One row offered to a bound list view: Name becomes the caption, Data the item's data.
class TFile : public TObject {
public:
    void* Data = nullptr;
    AnsiString Name;
};

// An ordered list of files that owns its entries.
class TFileList : public TObject {
public:
    TFileList() = default;
    ~TFileList() override;

    void AddItem(const AnsiString& Name, void* Data);
    int GetCount() const { return FList.Count(); }
    TFile* GetItem(int Index) const { return static_cast<TFile*>(FList.Get(Index)); }
    // Destroys every entry and empties the list.
    void Clear();

private:
    TList FList;
};
