// A person's actions on a tree view, as the messages its window receives: a mouse-button
// message that names the node it hit, and the end of a label edit as CN_NOTIFY.
#pragma once

#include "platform/rtl/SysUtils.h"
#include "platform/ui/UITypes.h"

class TCustomTreeView;
class TTreeNode;

class TTreeViewMessages {
public:
    explicit TTreeViewMessages(TCustomTreeView& tree) : FTree(tree) {}

    // A click on a node (null: on empty space) at the client point at (else the node's row):
    // the button-down message with the node as its hit, OnMouseUp, then OnClick (left
    // button) or the popup menu (right button).
    void Click(TTreeNode* node, TMouseButton button, TShiftState shift, const TPoint* at);
    // The end of an in-place label edit (newText null: cancelled), as TVN_ENDLABELEDITA.
    void EndLabelEdit(TTreeNode* node, const AnsiString* newText);

private:
    // Where a click lands when the one who clicked gave no point.
    TPoint PointOf(const TTreeNode* node) const;

    TCustomTreeView& FTree;
};
