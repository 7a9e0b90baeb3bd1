// The list view over the system's list control as a virtual list: the control holds only the
// number of rows and asks the model for the texts and pictures of the rows it draws, so that
// filling even a large list costs one count update, and a bracket draws once at its end. Mouse
// presses, double-clicks and keys go to the list's entry points; header clicks to ClickColumn.
// Columns keep their widths as written; the row under the mouse shows its cut texts whole in
// the control's info tip.
#include "platform/ui/win32/Win32Api.h"

#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ViewChanges.h"
#include "platform/ui/ViewTexts.h"
#include "platform/ui/win32/Win32ViewPeer.h"

namespace {
class TListPeer : public TWin32ViewPeer, private TListViewChanges {
public:
    TListPeer(TWin32Backend& backend, TCustomListView* list)
        : TWin32ViewPeer(backend, list), FList(list)
    {
    }

    void Create(HWND parent) override
    {
        MakeWindow(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", Style(), parent);
        ApplyExtendedStyle();
    }

    void SyncAll() override
    {
        SyncImages();
        SyncColumns();
        Rebuild();
        TWin32Peer::SyncAll();
    }

    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (!TakeChange(what, detail)) TWin32Peer::Changed(what, detail);
    }

    LRESULT Notify(NMHDR* header) override
    {
        switch (header->code) {
            case LVN_GETDISPINFOA:
                Describe(reinterpret_cast<NMLVDISPINFOA*>(header)->item);
                return 0;
            case LVN_GETINFOTIPA:
                DescribeCutTexts(*reinterpret_cast<NMLVGETINFOTIPA*>(header));
                return 0;
            case LVN_COLUMNCLICK: {
                const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
                TCustomListView* list = FList;
                Application->RunGuarded(list, [list, column] { list->ClickColumn(column); });
                return 0;
            }
            default:
                return 0;
        }
    }

private:
    // Full-row selection as the list asks; info tips for the texts a column cuts (a control
    // older than comctl32 4.71 ignores the style and shows none).
    void ApplyExtendedStyle()
    {
        const DWORD row = FList->RowSelect() ? LVS_EX_FULLROWSELECT : 0;
        ListView_SetExtendedListViewStyleEx(Window(), LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP,
                                            row | LVS_EX_INFOTIP);
    }

    // The info tip of a row: each of its texts that its column is too narrow for, whole and in
    // lines (TooltipText), one after another; none when every text is shown whole.
    void DescribeCutTexts(NMLVGETINFOTIPA& tip) const
    {
        constexpr int TextMargin = 12;   // the cell's padding on both sides
        constexpr int PictureRoom = 20;  // a 16-pixel picture and its gap, before the caption
        if (!tip.pszText || tip.cchTextMax <= 0) return;
        tip.pszText[0] = '\0';
        const TListItems& items = FList->Items();
        if (tip.iItem < 0 || tip.iItem >= items.Count()) return;
        const TListItem* item = items[tip.iItem];
        AnsiString shown;
        for (int c = 0; c < FList->Columns().Count(); ++c) {
            const AnsiString text = c == 0                             ? item->Caption()
                                    : c - 1 < item->SubItems().Count() ? item->SubItems()[c - 1]
                                                                       : AnsiString();
            if (text.empty()) continue;
            int needed = ListView_GetStringWidth(Window(), text.c_str()) + TextMargin;
            if (c == 0 && FList->SmallImages() && item->ImageIndex() >= 0) needed += PictureRoom;
            if (needed <= ListView_GetColumnWidth(Window(), c)) continue;
            if (!shown.empty()) shown += "\n";
            shown += TooltipText(text);
        }
        const size_t room = static_cast<size_t>(tip.cchTextMax) - 1;
        const size_t length = shown.size() < room ? shown.size() : room;
        shown.copy(tip.pszText, length);
        tip.pszText[length] = '\0';
    }

    DWORD Style() const override
    {
        DWORD style = WS_CHILD | WS_TABSTOP | LVS_OWNERDATA | LVS_SINGLESEL;
        switch (FList->ViewStyle()) {
            case vsIcon:
                style |= LVS_ICON;
                break;
            case vsSmallIcon:
                style |= LVS_SMALLICON;
                break;
            case vsList:
                style |= LVS_LIST;
                break;
            default:
                style |= LVS_REPORT;
                break;
        }
        if (!FList->HideSelection()) style |= LVS_SHOWSELALWAYS;
        if (!FList->ShowColumnHeaders()) style |= LVS_NOCOLUMNHEADER;
        if (!FList->ColumnClick()) style |= LVS_NOSORTHEADER;
        return style;
    }

    void SyncImages()
    {
        ListView_SetImageList(Window(), Backend().ImageListOf(FList->SmallImages()), LVSIL_SMALL);
        ListView_SetImageList(Window(), Backend().ImageListOf(FList->LargeImages()), LVSIL_NORMAL);
    }

    void SyncColumns() override
    {
        HWND w = Window();
        SendMessageA(w, WM_SETREDRAW, FALSE, 0);
        while (ListView_DeleteColumn(w, 0)) {
        }
        TListColumns& columns = FList->Columns();
        for (int i = 0; i < columns.Count(); ++i) {
            TListColumn* column = columns[i];
            LVCOLUMNA c{};
            c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
            c.fmt = column->Alignment() == taRightJustify ? LVCFMT_RIGHT
                    : column->Alignment() == taCenter     ? LVCFMT_CENTER
                                                          : LVCFMT_LEFT;
            c.cx = column->Width();
            AnsiString caption = column->Caption();
            c.pszText = &caption[0];
            c.iSubItem = i;
            SendMessageA(w, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&c));
        }
        SendMessageA(w, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(w, nullptr, TRUE);
    }

    // One item changed in place: only its row is drawn again.
    void Place(const TListItem* item) override
    {
        if (FList->Items().Count() == FShownCount && !item->Deleting())
            ListView_RedrawItems(Window(), item->Index(), item->Index());
        else
            Rebuild();
    }
    void Reordered() override { Rebuild(); }
    void SyncPictures() override
    {
        SyncImages();
        InvalidateRect(Window(), nullptr, TRUE);
    }
    void SyncOptions() override
    {
        ApplyStyle();
        ApplyExtendedStyle();
        InvalidateRect(Window(), nullptr, TRUE);
    }

    void Rebuild() override
    {
        const int count = FList->Items().Count();
        if (count != FShownCount) {
            TSyncScope sync(*this);
            ListView_SetItemCountEx(Window(), count, LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
            FShownCount = count;
        }
        InvalidateRect(Window(), nullptr, TRUE);
        SyncSelection();
        Backend().CountRebuild();
    }

    // What the control draws for a row, asked when it draws it.
    void Describe(LVITEMA& row)
    {
        TListItems& items = FList->Items();
        TListItem* item = row.iItem >= 0 && row.iItem < items.Count() ? items[row.iItem] : nullptr;
        if (row.mask & LVIF_TEXT) {
            AnsiString text;
            if (item && row.iSubItem == 0)
                text = item->Caption();
            else if (item && row.iSubItem - 1 < item->SubItems().Count())
                text = item->SubItems()[row.iSubItem - 1];
            CopyText(text, row.pszText, row.cchTextMax);
        }
        if (row.mask & LVIF_IMAGE) row.iImage = item ? item->ImageIndex() : -1;
        if (row.mask & LVIF_STATE) row.state = 0;
    }

    // Only the rows whose state changes are touched: clearing every row's state costs a pass
    // over the whole list.
    void SyncSelection() override
    {
        HWND w = Window();
        TSyncScope sync(*this);
        TListItem* selected = FList->Selected();
        const int index = selected && selected->Index() < FShownCount ? selected->Index() : -1;
        constexpr UINT Marks = LVIS_SELECTED | LVIS_FOCUSED;
        if (FShownSelected >= 0 && FShownSelected != index && FShownSelected < FShownCount)
            ListView_SetItemState(w, FShownSelected, 0, Marks);
        FShownSelected = index;
        if (index < 0) return;
        ListView_SetItemState(w, index, Marks, Marks);
        ListView_EnsureVisible(w, index, FALSE);
    }

    void Mouse(UINT msg, WPARAM keys, LPARAM lParam) override
    {
        LVHITTESTINFO hit{};
        hit.pt.x = static_cast<short>(LOWORD(lParam));
        hit.pt.y = static_cast<short>(HIWORD(lParam));
        const int index = ListView_HitTest(Window(), &hit);
        TListItems& items = FList->Items();
        TListItem* item = index >= 0 && index < items.Count() ? items[index] : nullptr;
        TCustomListView* list = FList;
        if (msg == WM_LBUTTONDBLCLK) {
            Application->RunGuarded(list, [list, item] { list->DoubleClickItem(item); });
            return;
        }
        const TMouseButton button = ButtonOf(msg);
        const TShiftState shift = MouseShiftState(keys);
        Application->RunGuarded(
            list, [list, item, button, shift] { list->ClickItem(item, button, shift); });
    }

    TCustomListView* FList;
    int FShownCount = 0;
    int FShownSelected = -1;
};
}  // namespace

std::unique_ptr<TUIPeer> TWin32Backend::MakeListPeer(TCustomListView* list)
{
    return std::make_unique<TListPeer>(*this, list);
}
