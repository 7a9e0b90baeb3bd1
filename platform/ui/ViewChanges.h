// What a tree or list view's peer does with each change of its view: a change names one node
// (or item), or the whole view, and the peer draws that part anew. Both backends' tree and list
// peers take their view's changes through these, and say only how their toolkit draws each.
#pragma once

#include "platform/ui/UIChange.h"

class TTreeNode;
class TListItem;

class TTreeViewChanges {
public:
    // Takes a change of the tree's nodes, selection, pictures or options; false for a change
    // of what every control has.
    bool TakeChange(TUIChange what, const TUIChangeDetail& detail);

protected:
    ~TTreeViewChanges() = default;
    // A node was added or changed (its text, picture, place or children).
    virtual void Place(TTreeNode* node) = 0;
    // Every node anew.
    virtual void Rebuild() = 0;
    // A node, or every node, is about to be freed: nothing may refer to it afterwards.
    virtual void Forget(const TTreeNode* node) = 0;
    virtual void ForgetAll() = 0;
    virtual void SyncExpanded(TTreeNode* node) = 0;
    virtual void SyncSelection() = 0;
    // The pictures of a node, or of every node (null).
    virtual void SyncPictures(const TTreeNode* node) = 0;
    // The text of a node, or of every node (null).
    virtual void SyncText(const TTreeNode* node) {}
    // Buttons, lines, indent, read-only state ...
    virtual void SyncOptions() = 0;
};

class TListViewChanges {
public:
    // Takes a change of the list's items, columns, selection, pictures or options; false for
    // a change of what every control has.
    bool TakeChange(TUIChange what, const TUIChangeDetail& detail);

protected:
    ~TListViewChanges() = default;
    // An item was added or changed.
    virtual void Place(const TListItem* item) = 0;
    // The same items in a new order (a sort).
    virtual void Reordered() = 0;
    // Every item anew.
    virtual void Rebuild() = 0;
    virtual void SyncColumns() = 0;
    virtual void SyncSelection() = 0;
    virtual void SyncPictures() = 0;
    // View style, row select, read-only state ...
    virtual void SyncOptions() = 0;
};
