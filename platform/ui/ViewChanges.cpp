#include "platform/ui/ViewChanges.h"

bool TTreeViewChanges::TakeChange(TUIChange what, const TUIChangeDetail& detail)
{
    // The tree reports its own nodes; the peer may change what it draws of them.
    auto* node = const_cast<TTreeNode*>(detail.Node());
    switch (what) {
        case TUIChange::Items:
            if (node)
                Place(node);
            else
                Rebuild();
            return true;
        case TUIChange::ItemDeleting:
            if (node)
                Forget(node);
            else
                ForgetAll();
            return true;
        case TUIChange::Expanded:
            if (node)
                SyncExpanded(node);
            else
                Rebuild();
            return true;
        case TUIChange::Selection:
            SyncSelection();
            return true;
        case TUIChange::Picture:
            SyncPictures(node);
            return true;
        case TUIChange::Text:
            SyncText(node);
            return true;
        case TUIChange::Options:
            SyncOptions();
            return true;
        default:
            return false;
    }
}

bool TListViewChanges::TakeChange(TUIChange what, const TUIChangeDetail& detail)
{
    switch (what) {
        case TUIChange::Items:
            if (detail.IsReordered())
                Reordered();
            else if (const TListItem* item = detail.Item())
                Place(item);
            else
                Rebuild();
            return true;
        case TUIChange::ItemDeleting:
            // Rows are drawn from the items that are there; the list reports the end of a
            // deletion as a change of its items.
            return true;
        case TUIChange::Columns:
            SyncColumns();
            return true;
        case TUIChange::Selection:
            SyncSelection();
            return true;
        case TUIChange::Picture:
            SyncPictures();
            return true;
        case TUIChange::Options:
            SyncOptions();
            return true;
        default:
            return false;
    }
}
