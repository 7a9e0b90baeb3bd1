#include "platform/ui/ListView.h"

#include <algorithm>

#include "platform/ui/Forms.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/StableSort.h"

// ---------------------------------------------------------------------------------------------
// TListColumn, TListColumns

void TListColumn::SetCaption(const AnsiString& caption)
{
    if (caption == FCaption) return;
    FCaption = caption;
    FListView->NotifyChanged(TUIChange::Columns, this);
}

void TListColumn::SetWidth(int width)
{
    if (width == FWidth) return;
    FWidth = width;
    FListView->NotifyChanged(TUIChange::Columns, this);
}

void TListColumn::SetAlignment(TAlignment alignment)
{
    if (alignment == FAlignment) return;
    FAlignment = alignment;
    FListView->NotifyChanged(TUIChange::Columns, this);
}

TListColumns::~TListColumns()
{
    for (TListColumn* c : FColumns) delete c;
}

TListColumn* TListColumns::Add()
{
    auto* column = new TListColumn(FOwner);
    // The new column goes last, so the current count is its index.
    column->FIndex = static_cast<int>(FColumns.size());
    FColumns.push_back(column);
    FOwner->NotifyChanged(TUIChange::Columns, column);
    return column;
}

void TListColumns::Delete(int index)
{
    TListColumn* column = FColumns.at(static_cast<size_t>(index));
    FOwner->NotifyChanged(TUIChange::ItemDeleting, column);
    FColumns.erase(FColumns.begin() + index);
    delete column;
    for (size_t i = 0; i < FColumns.size(); ++i) FColumns[i]->FIndex = static_cast<int>(i);
    FOwner->NotifyChanged(TUIChange::Columns);
}

void TListColumns::Clear()
{
    if (FColumns.empty()) return;
    for (TListColumn* c : FColumns) {
        FOwner->NotifyChanged(TUIChange::ItemDeleting, c);
        delete c;
    }
    FColumns.clear();
    FOwner->NotifyChanged(TUIChange::Columns);
}

void TListColumns::BeginUpdate()
{
    FOwner->BeginDrawUpdate();
}

void TListColumns::EndUpdate()
{
    FOwner->EndDrawUpdate();
}

// ---------------------------------------------------------------------------------------------
// TListItem

TListItem::TListItem(TListItems* owner) : FOwner(owner)
{
    // Callers edit the sub-item texts directly through SubItems(), so this hook is how such an
    // edit gets reported as a change of the row. It captures this, so an item must stay at its
    // address; the list holds items by pointer for that reason to hold.
    FSubItems.OnChange = [this] { ListView()->NotifyChanged(TUIChange::Items, this); };
}

TCustomListView* TListItem::ListView() const
{
    return FOwner->Owner();
}

void TListItem::SetCaption(const AnsiString& caption)
{
    if (caption == FCaption) return;
    FCaption = caption;
    ListView()->NotifyChanged(TUIChange::Items, this);
}

void TListItem::SetImageIndex(int index)
{
    if (index == FImageIndex) return;
    FImageIndex = index;
    ListView()->NotifyChanged(TUIChange::Items, this);
}

void TListItem::SetData(void* data)
{
    // Unlike the other setters this reports no change, as the pointer belongs to the caller and is
    // only stored.
    FData = data;
}

bool TListItem::Selected() const
{
    return ListView()->Selected() == this;
}

void TListItem::SetSelected(bool selected)
{
    // Deselecting has an effect only when this item is the selected one; otherwise the selection
    // of another row would be lost.
    TCustomListView* view = ListView();
    if (selected)
        view->SetSelected(this);
    else if (view->Selected() == this)
        view->SetSelected(nullptr);
}

void TListItem::Delete()
{
    if (!FDeleting) FOwner->Delete(FIndex);
}

// ---------------------------------------------------------------------------------------------
// TListItems

TListItems::~TListItems()
{
    for (TListItem* item : FItems) delete item;
}

TListItem* TListItems::Add()
{
    return Insert(Count());
}

TListItem* TListItems::Insert(int index)
{
    // The index is clamped rather than rejected: with 4 items, -1 inserts at 0 and 9 appends at 4.
    size_t position = std::min(static_cast<size_t>(std::max(index, 0)), FItems.size());
    auto* item = new TListItem(this);
    FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(position), item);
    // The new item and those behind it get their index before the report and OnInsert, so both see
    // correct positions.
    Renumber(position);
    FOwner->NotifyChanged(TUIChange::Items, item);
    FOwner->InsertItem(item);
    return item;
}

int TListItems::IndexOf(const TListItem* item) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] == item) return static_cast<int>(i);
    return -1;
}

void TListItems::Delete(int index)
{
    TListItem* item = FItems.at(static_cast<size_t>(index));
    if (item->FDeleting) return;
    item->FDeleting = true;
    if (FOwner->FSelected == item) {
        FOwner->FSelected = nullptr;
        FOwner->NotifyChanged(TUIChange::Selection);
    }
    FOwner->NotifyChanged(TUIChange::ItemDeleting, item);
    struct Remove {
        TListItems* items;
        TListItem* item;
        ~Remove()
        {
            auto& v = items->FItems;
            auto it = std::find(v.begin(), v.end(), item);
            if (it != v.end()) {
                size_t at = static_cast<size_t>(it - v.begin());
                v.erase(it);
                items->Renumber(at);
            }
            delete item;
            items->FOwner->NotifyChanged(TUIChange::Items);
        }
    } remove{this, item};
    FOwner->Delete(item);
}

void TListItems::Clear()
{
    if (FItems.empty()) return;
    if (FOwner->FSelected) {
        FOwner->FSelected = nullptr;
        FOwner->NotifyChanged(TUIChange::Selection);
    }
    FOwner->NotifyChanged(TUIChange::ItemDeleting);
    std::vector<TListItem*> doomed;
    doomed.swap(FItems);
    for (TListItem* item : doomed) item->FDeleting = true;
    // Every item goes, even when a deletion handler fails; the first error passes on.
    std::exception_ptr error;
    for (TListItem* item : doomed) {
        try {
            FOwner->Delete(item);
        } catch (...) {
            if (!error) error = std::current_exception();
        }
    }
    for (TListItem* item : doomed) delete item;
    FOwner->NotifyChanged(TUIChange::Items);
    if (error) std::rethrow_exception(error);
}

void TListItems::BeginUpdate()
{
    FOwner->BeginDrawUpdate();
}

void TListItems::EndUpdate()
{
    FOwner->EndDrawUpdate();
}

bool TListItems::Updating() const
{
    return FOwner->DrawUpdating();
}

void TListItems::Renumber(size_t from)
{
    for (size_t i = from; i < FItems.size(); ++i) FItems[i]->FIndex = static_cast<int>(i);
}

// ---------------------------------------------------------------------------------------------
// TCustomListView

TCustomListView::TCustomListView(TComponent* AOwner)
    : TWinControl(AOwner), FItems(new TListItems(this)), FColumns(new TListColumns(this))
{
    // Both containers are created in the initializer list, so they already exist when these
    // setters run.
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomListView::~TCustomListView()
{
    // The items go with the control: OnDeletion still fires for each.
    FDestroyingView = true;
    // A destructor must not let an exception out, so an error from an OnDeletion handler ends
    // here. Clear() has still dealt with every item by then. The virtual Delete() resolves to this
    // class's version, because the derived part is already destroyed.
    try {
        FItems->Clear();
    } catch (...) {
    }
    delete FItems;
    delete FColumns;
    FItems = nullptr;
    FColumns = nullptr;
}

void TCustomListView::NotifyChanged(TUIChange what, const TUIChangeDetail& detail)
{
    if (!FDestroyingView) TWinControl::NotifyChanged(what, detail);
}

void TCustomListView::SetSelected(TListItem* item)
{
    if (item == FSelected) return;
    if (item && (item->FOwner != FItems || item->FDeleting)) return;
    TListItem* old = FSelected;
    FSelected = item;
    NotifyChanged(TUIChange::Selection, item);
    if (old) {
        if (OnSelectItem) OnSelectItem(this, old, false);
        Change(old, ctState);
    }
    if (item && FSelected == item) {
        if (OnSelectItem) OnSelectItem(this, item, true);
        Change(item, ctState);
    }
}

void TCustomListView::SetItemIndex(int index)
{
    // An index outside the list, such as -1, clears the selection instead of throwing.
    if (index < 0 || index >= FItems->Count())
        SetSelected(nullptr);
    else
        SetSelected(FItems->Item(index));
}

void TCustomListView::SetViewStyle(TViewStyle v)
{
    if (v == FViewStyle) return;
    FViewStyle = v;
    NotifyChanged(TUIChange::Options);
}

void TCustomListView::SetReadOnly(bool v)
{
    if (v == FReadOnly) return;
    FReadOnly = v;
    NotifyChanged(TUIChange::Options);
}

void TCustomListView::SetRowSelect(bool v)
{
    if (v == FRowSelect) return;
    FRowSelect = v;
    NotifyChanged(TUIChange::Options);
}

void TCustomListView::SetHideSelection(bool v)
{
    if (v == FHideSelection) return;
    FHideSelection = v;
    NotifyChanged(TUIChange::Options);
}

void TCustomListView::SetColumnClick(bool v)
{
    if (v == FColumnClick) return;
    FColumnClick = v;
    NotifyChanged(TUIChange::Options);
}

void TCustomListView::SetShowColumnHeaders(bool v)
{
    if (v == FShowColumnHeaders) return;
    FShowColumnHeaders = v;
    NotifyChanged(TUIChange::Options);
}

void TCustomListView::SetSmallImages(TCustomImageList* images)
{
    if (images == FSmallImages) return;
    if (FSmallImages && FSmallImages != FLargeImages) RemoveFreeNotification(FSmallImages);
    FSmallImages = images;
    if (images) FreeNotification(images);
    NotifyChanged(TUIChange::Picture);
}

void TCustomListView::SetLargeImages(TCustomImageList* images)
{
    if (images == FLargeImages) return;
    if (FLargeImages && FLargeImages != FSmallImages) RemoveFreeNotification(FLargeImages);
    FLargeImages = images;
    if (images) FreeNotification(images);
    NotifyChanged(TUIChange::Picture);
}

void TCustomListView::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FSmallImages) FSmallImages = nullptr;
    if (AComponent == FLargeImages) FLargeImages = nullptr;
}

TListItem* TCustomListView::GetItemAt(int x, int y) const
{
    // Row 0 lies under the column headers when they are shown.
    int top = FViewStyle == vsReport && FShowColumnHeaders ? FItemHeight : 0;
    if (x < 0 || y < top) return nullptr;
    int row = (y - top) / FItemHeight;
    return row < FItems->Count() ? FItems->Item(row) : nullptr;
}

bool TCustomListView::CustomSort(TLVCompare compare, LPARAM data)
{
    std::vector<TListItem*>& items = FItems->FItems;
    if (compare) {
        StableMergeSort(items, [&](TListItem* a, TListItem* b) { return compare(a, b, data); });
    } else if (OnCompare) {
        StableMergeSort(items, [&](TListItem* a, TListItem* b) {
            int result = 0;
            OnCompare(this, a, b, static_cast<int>(data), result);
            return result;
        });
    } else {
        StableMergeSort(items, [](TListItem* a, TListItem* b) {
            int r = AnsiLowerCase(a->Caption()).compare(AnsiLowerCase(b->Caption()));
            return r != 0 ? r : a->Caption().compare(b->Caption());
        });
    }
    FItems->Renumber(0);
    // The same items, only in a new order (inside an update bracket this becomes the plain
    // report that everything changed).
    NotifyChanged(TUIChange::Items, TUIChangeDetail::Reordered());
    return true;
}

// Dynamic operations ---------------------------------------------------------------------------

void TCustomListView::ColClick(TListColumn* Column)
{
    if (OnColumnClick) OnColumnClick(this, Column);
}

void TCustomListView::Delete(TListItem* Item)
{
    if (OnDeletion) OnDeletion(this, Item);
}

void TCustomListView::InsertItem(TListItem* Item)
{
    if (OnInsert) OnInsert(this, Item);
}

void TCustomListView::Change(TListItem* Item, TItemChange Change)
{
    if (OnChange) OnChange(this, Item, Change);
}

// Messages -------------------------------------------------------------------------------------

void TCustomListView::WMKeyDown(TWMKeyDown& Message)
{
    WORD key = Message.CharCode;
    if (!DoKeyDown(key, KeyDataToShiftState(Message.KeyData))) return;
    int count = FItems->Count();
    if (count == 0) return;
    int index = ItemIndex();
    int page = std::max(1, ClientHeight() / FItemHeight - 1);
    switch (key) {
        case VK_DOWN:
            index = index < 0 ? 0 : std::min(index + 1, count - 1);
            break;
        case VK_UP:
            index = index < 0 ? 0 : std::max(index - 1, 0);
            break;
        case VK_HOME:
            index = 0;
            break;
        case VK_END:
            index = count - 1;
            break;
        case VK_NEXT:
            index = std::min(std::max(index, 0) + page, count - 1);
            break;
        case VK_PRIOR:
            index = std::max(index - page, 0);
            break;
        default:
            return;
    }
    SetItemIndex(index);
}

void TCustomListView::WMChar(TWMChar& Message)
{
    char key = Message.CharCode;
    if (!DoKeyPress(key) || static_cast<unsigned char>(key) < 0x20) return;
    const int found =
        FTypeAhead.Type(key, Application->Backend().Milliseconds(), FItems->Count(), ItemIndex(),
                        [this](int index) { return FItems->Item(index)->Caption(); });
    if (found >= 0) SetItemIndex(found);
}

void TCustomListView::MouseButtonDown(TWMMouse& Message, TMouseButton button)
{
    TListItem* item = Message.Hit ? Message.Hit->Item : GetItemAt(Message.XPos, Message.YPos);
    TShiftState shift = button == mbLeft ? ssLeft : ssRight;
    if (Message.Keys & MK_SHIFT) shift |= ssShift;
    if (Message.Keys & MK_CONTROL) shift |= ssCtrl;
    MouseDown(button, shift, Message.XPos, Message.YPos);
    // The mouse-down handler may have deleted the item.
    if (item && FItems->IndexOf(item) < 0) return;
    // A click on empty space leaves the selection as it is.
    if (item) SetSelected(item);
}

void TCustomListView::WMLButtonDown(TWMLButtonDown& Message)
{
    MouseButtonDown(Message, mbLeft);
}

void TCustomListView::WMRButtonDown(TWMRButtonDown& Message)
{
    MouseButtonDown(Message, mbRight);
}

// Input entry points ---------------------------------------------------------------------------

void TCustomListView::ClickItem(TListItem* item, TMouseButton button, TShiftState shift)
{
    Application->RunGuarded(this, [&] {
        if (!Enabled()) return;
        int top = FViewStyle == vsReport && FShowColumnHeaders ? FItemHeight : 0;
        int row = item ? item->Index() : FItems->Count();
        TPoint p(4, top + row * FItemHeight + FItemHeight / 2);
        WPARAM keys = button == mbLeft ? MK_LBUTTON : MK_RBUTTON;
        if (shift & ssShift) keys |= MK_SHIFT;
        if (shift & ssCtrl) keys |= MK_CONTROL;
        LPARAM point = static_cast<LPARAM>(
            (static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16) | static_cast<uint16_t>(p.x));
        TMouseHit hit;
        hit.Item = item;
        if (button == mbMiddle)
            MouseDown(button, shift, p.x, p.y);
        else
            Perform(button == mbLeft ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, keys, point, hit);
        MouseUp(button, shift, p.x, p.y);
        if (button == mbLeft)
            Click();
        else if (button == mbRight)
            DoContextPopup(p);
    });
}

void TCustomListView::DoubleClickItem(TListItem* item)
{
    Application->RunGuarded(this, [&] {
        if (!Enabled()) return;
        ClickItem(item);
        DblClick();
    });
}

void TCustomListView::ClickColumn(int index)
{
    Application->RunGuarded(this, [&] {
        if (!Enabled() || !FColumnClick || index < 0 || index >= FColumns->Count()) return;
        ColClick(FColumns->Items(index));
    });
}
