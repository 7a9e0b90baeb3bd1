#include "program/components/ExplorerLists.h"

#include <memory>

TFolderList::~TFolderList()
{
    Clear();
}

void TFolderList::AddItem(const AnsiString& Name, void* Data, bool HasChildren)
{
    auto folder = std::make_unique<TFolder>();
    folder->Name = Name;
    folder->Data = Data;
    folder->HasChildren = HasChildren;
    // The unique_ptr lets go only after the list holds the entry, so a throwing Add does not leak
    // it.
    FList.Add(folder.get());
    folder.release();
}

void TFolderList::Clear()
{
    FList.Pack();
    for (int i = 0; i < FList.Count(); ++i) delete static_cast<TFolder*>(FList.Get(i));
    FList.Clear();
}

TFileList::~TFileList()
{
    Clear();
}

void TFileList::AddItem(const AnsiString& Name, void* Data)
{
    auto file = std::make_unique<TFile>();
    file->Name = Name;
    file->Data = Data;
    FList.Add(file.get());
    file.release();
}

void TFileList::Clear()
{
    FList.Pack();
    for (int i = 0; i < FList.Count(); ++i) delete static_cast<TFile*>(FList.Get(i));
    FList.Clear();
}
