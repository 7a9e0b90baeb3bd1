// The tree view over the system's tree control. Every node has an item that asks the node for
// its text, pictures and whether it has children when it is drawn, so that changes of those
// only redraw. Mouse presses, double-clicks, clicks on the expand buttons and keys go to the
// tree's entry points, and the selection and expansion that they cause are drawn from the
// model afterwards: the control never selects or expands on its own.
#include "platform/ui/win32/Win32Api.h"

#include <unordered_map>

#include "platform/ui/Forms.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/ViewChanges.h"
#include "platform/ui/win32/Win32ViewPeer.h"

namespace {
// Model changes go through TakeChange to the overrides below, which bring the items in line; input
// goes the other way, from Notify and Mouse to the tree's entry points. Whatever the peer does to
// the window that could select or expand runs in a TSyncScope, because Notify refuses those
// changes at other times.
class TTreePeer : public TWin32ViewPeer, private TTreeViewChanges {
public:
    TTreePeer(TWin32Backend& backend, TCustomTreeView* tree)
        : TWin32ViewPeer(backend, tree), FTree(tree)
    {
    }

    void Create(HWND parent) override
    {
        MakeWindow(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "", Style(), parent);
    }

    void SyncAll() override
    {
        SyncImages();
        Rebuild();
        TWin32Peer::SyncAll();
    }

    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        // Changes that the tree's own handling does not take, go on to the common peer.
        if (!TakeChange(what, detail)) TWin32Peer::Changed(what, detail);
    }

    LRESULT Notify(NMHDR* header) override
    {
        switch (header->code) {
            case TVN_GETDISPINFOA:
                Describe(reinterpret_cast<NMTVDISPINFOA*>(header)->item);
                return 0;
            case TVN_SELCHANGINGA:
            case TVN_SELCHANGINGW:
                // TRUE forbids the selection. Only SyncSelection and the other synced steps may
                // change it, so a click cannot move the highlight before the model has agreed.
                return Syncing() ? FALSE : TRUE;
            case TVN_ITEMEXPANDINGA:
            case TVN_ITEMEXPANDINGW: {
                if (Syncing()) return FALSE;
                // Asked by the control itself: the model decides, then the view follows it.
                auto* change = reinterpret_cast<NMTREEVIEWA*>(header);
                TTreeNode* node = NodeOf(change->itemNew.hItem);
                if (node) Toggle(node);
                // The control's own expansion is refused in any case. If the model did change,
                // SyncExpanded has the item expanded or collapsed under a sync scope, which passes
                // the test above.
                return TRUE;
            }
            default:
                return 0;
        }
    }

private:
    DWORD Style() const override
    {
        DWORD style = WS_CHILD | WS_TABSTOP | TVS_DISABLEDRAGDROP;
        if (FTree->ShowButtons()) style |= TVS_HASBUTTONS;
        if (FTree->ShowLines()) style |= TVS_HASLINES;
        // Without this style the system draws neither lines nor buttons beside the roots, even
        // when the two styles above are set.
        if (FTree->ShowRoot()) style |= TVS_LINESATROOT;
        if (!FTree->HideSelection()) style |= TVS_SHOWSELALWAYS;
        return style;
    }

    TTreeNode* NodeOf(HTREEITEM item) const
    {
        // Gives null for an item whose node was forgotten, so callers must test the result.
        auto it = FNodes.find(item);
        return it == FNodes.end() ? nullptr : it->second;
    }

    HTREEITEM ItemOf(const TTreeNode* node) const
    {
        auto it = FItems.find(node);
        return it == FItems.end() ? nullptr : it->second;
    }

    void SyncPictures(const TTreeNode* node) override
    {
        // Null stands for the whole tree: the image list itself may be another one then, so it is
        // set again before everything is redrawn.
        if (!node) SyncImages();
        Redraw(node);
    }
    void SyncText(const TTreeNode* node) override { Redraw(node); }
    void SyncOptions() override
    {
        ApplyStyle();
        TreeView_SetIndent(Window(), FTree->Indent());
        InvalidateRect(Window(), nullptr, TRUE);
    }

    void SyncImages()
    {
        TreeView_SetImageList(Window(), Backend().ImageListOf(FTree->Images()), TVSIL_NORMAL);
    }

    void Redraw(const TTreeNode* node)
    {
        HTREEITEM item = node ? ItemOf(node) : nullptr;
        RECT r;
        // The rectangle call fails for an item that is not visible, for example below a collapsed
        // parent. Nothing needs painting then, and a node without an item is skipped in the same
        // way.
        if (item && TreeView_GetItemRect(Window(), item, &r, FALSE))
            InvalidateRect(Window(), &r, TRUE);
        else if (!node)
            InvalidateRect(Window(), nullptr, TRUE);
    }

    // What the control draws for an item, asked when it draws it.
    void Describe(TVITEMA& item)
    {
        TTreeNode* node = NodeOf(item.hItem);
        // Forget may leave an item on screen after its node is unmapped. It is drawn blank,
        // without touching a node that may be freed.
        if (!node) {
            if (item.mask & TVIF_TEXT) CopyText(AnsiString(), item.pszText, item.cchTextMax);
            item.iImage = item.iSelectedImage = -1;
            item.cChildren = 0;
            return;
        }
        if (item.mask & TVIF_TEXT) CopyText(node->Text(), item.pszText, item.cchTextMax);
        if (item.mask & TVIF_CHILDREN) item.cChildren = node->HasChildren() ? 1 : 0;
        if (item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)) {
            // An image handler may change the node's images while it is asked; those reports
            // only redraw, so nothing re-enters here.
            try {
                if (item.mask & TVIF_IMAGE) item.iImage = FTree->NodeImageIndex(node);
                if (item.mask & TVIF_SELECTEDIMAGE)
                    item.iSelectedImage = FTree->NodeSelectedIndex(node);
            } catch (...) {
                // An exception must not travel out through the system's window code, so a failing
                // handler yields image 0.
                item.iImage = item.iSelectedImage = 0;
            }
        }
    }

    HTREEITEM Insert(TTreeNode* node, HTREEITEM parent, HTREEITEM after)
    {
        // Inserts the node and, by recursion, everything below it. A null parent means the roots
        // and a null after means the first place. Text, images and the child count are left as
        // callbacks, so Describe answers for them later and no copy of them can go stale.
        // Expansion is not applied here; callers run ApplyExpansion afterwards.
        TVINSERTSTRUCTA insert{};
        insert.hParent = parent ? parent : TVI_ROOT;
        insert.hInsertAfter = after ? after : TVI_FIRST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
        insert.item.pszText = LPSTR_TEXTCALLBACKA;
        insert.item.iImage = I_IMAGECALLBACK;
        insert.item.iSelectedImage = I_IMAGECALLBACK;
        insert.item.cChildren = I_CHILDRENCALLBACK;
        insert.item.lParam = reinterpret_cast<LPARAM>(node);
        HTREEITEM item;
        {
            TSyncScope sync(*this);
            item = TreeView_InsertItem(Window(), &insert);
        }
        if (!item) return nullptr;
        // Both maps are filled together, and Unmap empties them together, so each lookup is the
        // reverse of the other.
        FItems[node] = item;
        FNodes[item] = node;
        HTREEITEM last = nullptr;
        // Each child goes after the one inserted before it: A at the first place, B after A, C
        // after B.
        for (int i = 0; i < node->Count(); ++i) last = Insert(node->Item(i), item, last);
        return item;
    }

    void ApplyExpansion(TTreeNode* node)
    {
        HTREEITEM item = ItemOf(node);
        if (!item) return;
        // The children are set before their parent, so a subtree already has its inner state when
        // it opens. The items must exist by now, since an item without child items has nothing to
        // expand.
        for (int i = 0; i < node->Count(); ++i) ApplyExpansion(node->Item(i));
        TSyncScope sync(*this);
        TreeView_Expand(Window(), item, node->Expanded() ? TVE_EXPAND : TVE_COLLAPSE);
    }

    void Rebuild() override
    {
        HWND w = Window();
        // Painting is off during the rebuild, so the steps in between are not drawn.
        SendMessageA(w, WM_SETREDRAW, FALSE, 0);
        // The maps are emptied before the items go, so a notification sent during the deletion
        // finds no node.
        FItems.clear();
        FNodes.clear();
        {
            TSyncScope sync(*this);
            TreeView_DeleteAllItems(w);
        }
        TTreeNodes& nodes = FTree->Items();
        HTREEITEM last = nullptr;
        for (int i = 0; i < nodes.RootCount(); ++i) last = Insert(nodes.Root(i), nullptr, last);
        for (int i = 0; i < nodes.RootCount(); ++i) ApplyExpansion(nodes.Root(i));
        // The selection comes last because it also scrolls its item into view, which depends on
        // the final items and their expansion.
        SyncSelection();
        SendMessageA(w, WM_SETREDRAW, TRUE, 0);
        // Turning redraw back on does not repaint what changed meanwhile.
        InvalidateRect(w, nullptr, TRUE);
        Backend().CountRebuild();
    }

    TTreeNode* Sibling(TTreeNode* parent, int i) const
    {
        // A null parent stands for the level of the roots, here and in SiblingCount.
        return parent ? parent->Item(i) : FTree->Items().Root(i);
    }

    int SiblingCount(TTreeNode* parent) const
    {
        return parent ? parent->Count() : FTree->Items().RootCount();
    }

    // The node was added or changed: its item exists, in its place among its siblings.
    void Place(TTreeNode* node) override
    {
        // A node that is being deleted must not get a new item.
        if (node->Deleting()) return;
        TTreeNode* parent = node->Parent();
        // For a node that is shown already, its looks are refreshed and its child items are
        // checked against the model.
        if (ItemOf(node)) {
            Redraw(node);
            SyncChildren(node);
            return;
        }
        if (parent && !ItemOf(parent)) {
            // Placing the parent inserts its whole subtree, this node included, so nothing is left
            // to do here.
            Place(parent);
            return;
        }
        const int index = node->Index();
        HTREEITEM after = index > 0 ? ItemOf(Sibling(parent, index - 1)) : nullptr;
        if (index > 0 && !after) {
            // The item goes after its previous sibling. If that one has no item yet, as when node
            // 2 is reported before node 1, the whole level is brought in line instead, which adds
            // this node too.
            SyncChildren(parent);
            return;
        }
        Insert(node, parent ? ItemOf(parent) : nullptr, after);
        ApplyExpansion(node);
        // The parent may have been childless until now and need an expand button.
        if (parent) Redraw(parent);
        // The node may have been selected before it had an item to highlight.
        if (node == FTree->Selected()) SyncSelection();
    }

    // Makes the items below the node (the roots for null) the model's, in its order.
    void SyncChildren(TTreeNode* parent)
    {
        HWND w = Window();
        HTREEITEM parentItem = parent ? ItemOf(parent) : TVI_ROOT;
        if (!parentItem) return;
        const int count = SiblingCount(parent);
        // The handles are collected first, because deleting an item while stepping from it would
        // lose the way to the next.
        std::vector<HTREEITEM> shown;
        for (HTREEITEM c = parent ? TreeView_GetChild(w, parentItem) : TreeView_GetRoot(w); c;
             c = TreeView_GetNextSibling(w, c))
            shown.push_back(c);
        bool same = static_cast<int>(shown.size()) == count;
        // A level that already matches in number and order is left alone, which spares flicker. A
        // node without an item gives null, matches no handle and so forces the rebuild of the
        // level.
        for (int i = 0; same && i < count; ++i) same = shown[i] == ItemOf(Sibling(parent, i));
        if (same) return;
        for (HTREEITEM c : shown) {
            // Unmapping walks the items below by their handles, so it has to come before the
            // deletion.
            Unmap(c);
            TSyncScope sync(*this);
            TreeView_DeleteItem(w, c);
        }
        HTREEITEM last = nullptr;
        for (int i = 0; i < count; ++i)
            last = Insert(Sibling(parent, i), parent ? parentItem : nullptr, last);
        for (int i = 0; i < count; ++i) ApplyExpansion(Sibling(parent, i));
        if (parent) Redraw(parent);
        // Deleting items may have taken the highlighted one with them, so the selection is set
        // again from the model.
        SyncSelection();
    }

    void Unmap(HTREEITEM item)
    {
        // Removes the item and all below it from both maps, children first; the window's items
        // themselves stay. An item that was unmapped before is passed over.
        HWND w = Window();
        for (HTREEITEM c = TreeView_GetChild(w, item); c; c = TreeView_GetNextSibling(w, c))
            Unmap(c);
        auto it = FNodes.find(item);
        if (it != FNodes.end()) {
            // The node pointer serves as a key only and is not followed. FItems is cleaned first
            // because erasing from FNodes ends the iterator.
            FItems.erase(it->second);
            FNodes.erase(it);
        }
    }

    // The node is about to be freed: its item (and those below) lose their node at once;
    // outside an update bracket the item goes too.
    void Forget(const TTreeNode* node) override
    {
        HTREEITEM item = ItemOf(node);
        if (!item) return;
        Unmap(item);
        // While the tree is in an update, the item stays without a node, and Describe draws it
        // blank.
        if (!FTree->DrawUpdating()) {
            TSyncScope sync(*this);
            TreeView_DeleteItem(Window(), item);
        }
    }

    void ForgetAll() override
    {
        FItems.clear();
        FNodes.clear();
        if (!FTree->DrawUpdating()) {
            TSyncScope sync(*this);
            TreeView_DeleteAllItems(Window());
        }
    }

    void SyncExpanded(TTreeNode* node) override
    {
        if (!ItemOf(node)) return;
        // Expanding may have created or changed the children, so their items are made first; the
        // system cannot open an item that has none.
        SyncChildren(node);
        ApplyExpansion(node);
        Redraw(node);
    }

    void SyncSelection() override
    {
        TTreeNode* selected = FTree->Selected();
        HTREEITEM item = selected ? ItemOf(selected) : nullptr;
        TSyncScope sync(*this);
        // A null item clears the highlight, both when nothing is selected and when the selected
        // node has no item.
        TreeView_SelectItem(Window(), item);
        if (item) TreeView_EnsureVisible(Window(), item);
    }

    void Toggle(TTreeNode* node)
    {
        TCustomTreeView* tree = FTree;
        // Asks the model to flip the state and touches no item; the view changes when the tree
        // reports it and SyncExpanded runs. The state is read inside the guarded call, right
        // before it is used.
        Application->RunGuarded(tree, [tree, node] {
            if (node->Expanded())
                tree->CollapseNode(node);
            else
                tree->ExpandNode(node);
        });
    }

    void Mouse(UINT msg, WPARAM keys, LPARAM lParam) override
    {
        TVHITTESTINFO hit{};
        // The two halves are signed: 0xFFFB means -5, and without the cast it would become 65531.
        hit.pt.x = static_cast<short>(LOWORD(lParam));
        hit.pt.y = static_cast<short>(HIWORD(lParam));
        TreeView_HitTest(Window(), &hit);
        // A press beside the item's label, in the indent or on empty ground gives a null node,
        // which is still passed on below.
        TTreeNode* node =
            (hit.flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON)) ? NodeOf(hit.hItem) : nullptr;
        TCustomTreeView* tree = FTree;
        // This test stands before the double-click one, so a quick second press on an expand
        // button toggles again and does not count as a double-click on the node. The right button
        // is left out and clicks the node as usual.
        if (msg != WM_RBUTTONDOWN && node && (hit.flags & TVHT_ONITEMBUTTON)) {
            Toggle(node);
            return;
        }
        if (msg == WM_LBUTTONDBLCLK) {
            Application->RunGuarded(tree, [tree, node] { tree->DoubleClickNode(node); });
            return;
        }
        const TMouseButton button = ButtonOf(msg);
        const TShiftState shift = MouseShiftState(keys);
        const TPoint at(hit.pt.x, hit.pt.y);
        // The point is captured by value and handed on as a pointer into the lambda, so it is
        // valid only while ClickNode runs.
        Application->RunGuarded(
            tree, [tree, node, button, shift, at] { tree->ClickNode(node, button, shift, &at); });
    }

    TCustomTreeView* FTree;
    // The two maps mirror each other and own neither nodes nor items. A node has to leave both
    // before it is freed, which Forget and ForgetAll see to.
    std::unordered_map<const TTreeNode*, HTREEITEM> FItems;
    std::unordered_map<HTREEITEM, TTreeNode*> FNodes;
};
}  // namespace

std::unique_ptr<TUIPeer> TWin32Backend::MakeTreePeer(TCustomTreeView* tree)
{
    return std::make_unique<TTreePeer>(*this, tree);
}
