#include "platform/ui/TreeViewMessages.h"

#include <vector>

#include "platform/ui/TreeNotify.h"
#include "platform/ui/TreeView.h"

void TTreeViewMessages::Click(TTreeNode* node, TMouseButton button, TShiftState shift,
                              const TPoint* at)
{
    const TPoint p = at ? *at : PointOf(node);
    if (button == mbMiddle) {
        FTree.MouseDown(button, shift, p.x, p.y);
    } else {
        WPARAM keys = button == mbLeft ? MK_LBUTTON : MK_RBUTTON;
        if (shift & ssShift) keys |= MK_SHIFT;
        if (shift & ssCtrl) keys |= MK_CONTROL;
        const LPARAM point = static_cast<LPARAM>(
            (static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16) | static_cast<uint16_t>(p.x));
        TMouseHit hit;
        hit.Node = node;
        FTree.Perform(button == mbLeft ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, keys, point, hit);
    }
    FTree.MouseUp(button, shift, p.x, p.y);
    if (button == mbLeft)
        FTree.Click();
    else if (button == mbRight)
        FTree.DoContextPopup(p);
}

TPoint TTreeViewMessages::PointOf(const TTreeNode* node) const
{
    const int height = FTree.ItemHeight();
    if (node) {
        const TRect r = FTree.NodeRect(node);
        return TPoint((node->Level() + 1) * FTree.Indent() + 4, r.Top + height / 2);
    }
    int rows = 0;
    for (TTreeNode* n = FTree.Items().GetFirstNode(); n; n = n->GetNextVisible()) ++rows;
    return TPoint(4, rows * height + height / 2);
}

void TTreeViewMessages::EndLabelEdit(TTreeNode* node, const AnsiString* newText)
{
    NMTVDISPINFOA info{};
    info.hdr.hwndFrom = FTree.Handle();
    info.hdr.code = TVN_ENDLABELEDITA;
    info.item.mask = TVIF_HANDLE | TVIF_PARAM;
    info.item.hItem = node->ItemId();
    info.item.lParam = reinterpret_cast<LPARAM>(node);
    std::vector<char> text;
    if (newText) {
        text.assign(newText->begin(), newText->end());
        text.push_back('\0');
        info.item.mask |= TVIF_TEXT;
        info.item.pszText = text.data();
        info.item.cchTextMax = static_cast<int>(text.size());
    }
    FTree.Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&info.hdr));
}
