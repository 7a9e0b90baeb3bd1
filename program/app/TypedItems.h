// The node kinds of the object tree and the typed items that tree nodes and list rows carry:
// the kind of object a node or row stands for and, for most kinds, its position in one of the
// main window's lists.
#pragma once

#include <cstdint>

// What a tree node (or a list row) stands for.
typedef std::uint8_t TNodeKind;
constexpr TNodeKind nkProcesses = 1;
constexpr TNodeKind nkDrivers = 2;
constexpr TNodeKind nkUsedDLLs = 3;
constexpr TNodeKind nkProcess = 4;
constexpr TNodeKind nkDriver = 5;
constexpr TNodeKind nkModule = 6;
constexpr TNodeKind nkDLL = 7;
constexpr TNodeKind nkKernel = 8;
constexpr TNodeKind nkIDT = 9;
constexpr TNodeKind nkServiceTable = 10;

// Plain records without virtual functions: whoever frees one goes through FreeTypedItem, which
// deletes it as the record its kind says it is.
struct TTypedItem {
    TNodeKind Kind = 0;
    explicit TTypedItem(TNodeKind kind) : Kind(kind) {}
};

// Index: a position in the window-level list that Kind names.
struct TIndexedTypedItem : TTypedItem {
    std::int32_t Index = 0;
    TIndexedTypedItem(TNodeKind kind, std::int32_t index) : TTypedItem(kind), Index(index) {}
};

// A module: Index is its position in the module list of the process at ParentIndex.
struct TIndexedTVItemWithParent : TIndexedTypedItem {
    std::int32_t ParentIndex = 0;
    TIndexedTVItemWithParent(TNodeKind kind, std::int32_t index, std::int32_t parentIndex)
        : TIndexedTypedItem(kind, index), ParentIndex(parentIndex)
    {
    }
};

// Whether items of the kind carry a position (TIndexedTypedItem or, for modules, more).
inline bool IsIndexedKind(TNodeKind kind)
{
    return kind == nkProcess || kind == nkDriver || kind == nkModule || kind == nkDLL;
}

// Deletes the item as the record it was made as (null does nothing).
inline void FreeTypedItem(TTypedItem* item)
{
    if (!item) return;
    if (item->Kind == nkModule)
        delete static_cast<TIndexedTVItemWithParent*>(item);
    else if (IsIndexedKind(item->Kind))
        delete static_cast<TIndexedTypedItem*>(item);
    else
        delete item;
}
