// The list view in report style: columns (TListColumn), items (TListItem) with sub-item texts,
// selection, sorting and the input entry points.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TypeAhead.h"

class TCustomListView;
class TListItems;
class TCustomImageList;

class TListColumn {
public:
    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& caption);
    int Width() const { return FWidth; }
    void SetWidth(int width);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);
    // Position among the columns.
    int Index() const { return FIndex; }
    TCustomListView* ListView() const { return FListView; }

private:
    friend class TListColumns;
    explicit TListColumn(TCustomListView* listView) : FListView(listView) {}
    TCustomListView* FListView;
    AnsiString FCaption;
    int FWidth = 50;
    TAlignment FAlignment = taLeftJustify;
    int FIndex = 0;
};

class TListColumns {
public:
    explicit TListColumns(TCustomListView* owner) : FOwner(owner) {}
    ~TListColumns();
    TListColumns(const TListColumns&) = delete;
    TListColumns& operator=(const TListColumns&) = delete;

    TListColumn* Add();
    int Count() const { return static_cast<int>(FColumns.size()); }
    TListColumn* Items(int index) const { return FColumns.at(static_cast<size_t>(index)); }
    TListColumn* operator[](int index) const { return Items(index); }
    void Delete(int index);
    void Clear();
    void BeginUpdate();
    void EndUpdate();

private:
    TCustomListView* FOwner;
    std::vector<TListColumn*> FColumns;
};

// One row: caption (column 0), sub-item texts (columns 1 ...), image and untyped data. The
// item holds its data pointer and never frees it.
class TListItem {
public:
    TListItems* Owner() const { return FOwner; }
    TCustomListView* ListView() const;

    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& caption);
    TStringList& SubItems() { return FSubItems; }
    const TStringList& SubItems() const { return FSubItems; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    void* Data() const { return FData; }
    void SetData(void* data);
    // Position in the list.
    int Index() const { return FIndex; }

    bool Selected() const;
    void SetSelected(bool selected);
    bool Focused() const { return Selected(); }
    bool Deleting() const { return FDeleting; }

    // Frees the item (OnDeletion first).
    void Delete();
    void MakeVisible(bool partialOK) {}

private:
    friend class TListItems;
    friend class TCustomListView;
    explicit TListItem(TListItems* owner);
    ~TListItem() = default;
    TListItems* FOwner;
    AnsiString FCaption;
    TStringList FSubItems;
    int FImageIndex = -1;
    void* FData = nullptr;
    int FIndex = 0;
    bool FDeleting = false;
};

class TListItems {
public:
    explicit TListItems(TCustomListView* owner) : FOwner(owner) {}
    ~TListItems();
    TListItems(const TListItems&) = delete;
    TListItems& operator=(const TListItems&) = delete;

    TCustomListView* Owner() const { return FOwner; }
    // Appends a new item.
    TListItem* Add();
    TListItem* Insert(int index);
    int Count() const { return static_cast<int>(FItems.size()); }
    TListItem* Item(int index) const { return FItems.at(static_cast<size_t>(index)); }
    TListItem* operator[](int index) const { return Item(index); }
    int IndexOf(const TListItem* item) const;
    // Frees one item / every item; OnDeletion fires once for each, before it goes.
    void Delete(int index);
    void Clear();

    // Nested brackets: the list is drawn once, when the outermost ends.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const;

private:
    friend class TCustomListView;
    friend class TListItem;
    void Renumber(size_t from);
    TCustomListView* FOwner;
    std::vector<TListItem*> FItems;
};

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TItemChange { ctText, ctImage, ctState };

using TLVNotifyEvent = std::function<void(TObject* Sender, TListItem* Item)>;
using TLVDeletedEvent = TLVNotifyEvent;
using TLVChangeEvent = std::function<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVColumnClickEvent = std::function<void(TObject* Sender, TListColumn* Column)>;
using TLVCompareEvent = std::function<void(TObject* Sender, TListItem* Item1, TListItem* Item2,
                                           int Data, int& Compare)>;
// A compare function for CustomSort: below 0 when Item1 sorts first.
using TLVCompare = int (*)(TListItem* Item1, TListItem* Item2, LPARAM Data);

class TCustomListView : public TWinControl {
public:
    explicit TCustomListView(TComponent* AOwner);
    ~TCustomListView() override;

    TListItems& Items() { return *FItems; }
    const TListItems& Items() const { return *FItems; }
    TListColumns& Columns() { return *FColumns; }
    const TListColumns& Columns() const { return *FColumns; }

    TListItem* Selected() const { return FSelected; }
    void SetSelected(TListItem* item);
    // Position of the selected item, -1 when none.
    int ItemIndex() const { return FSelected ? FSelected->Index() : -1; }
    void SetItemIndex(int index);

    TViewStyle ViewStyle() const { return FViewStyle; }
    void SetViewStyle(TViewStyle v);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v);
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool v);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool v);
    bool ColumnClick() const { return FColumnClick; }
    void SetColumnClick(bool v);
    bool ShowColumnHeaders() const { return FShowColumnHeaders; }
    void SetShowColumnHeaders(bool v);
    TCustomImageList* SmallImages() const { return FSmallImages; }
    void SetSmallImages(TCustomImageList* images);
    TCustomImageList* LargeImages() const { return FLargeImages; }
    void SetLargeImages(TCustomImageList* images);
    // Height of one row in client coordinates (row r spans y = r * ItemHeight).
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int v) { FItemHeight = v > 0 ? v : 1; }
    TListItem* GetItemAt(int x, int y) const;

    // Sorts the items: by the function given, or (null) by OnCompare, or by the captions.
    // Items that compare equal keep their order.
    bool CustomSort(TLVCompare compare, LPARAM data);
    bool AlphaSort() { return CustomSort(nullptr, 0); }

    // Input entry points (a person's actions; tests call them too). Exceptions escaping event
    // handlers go to the application's HandleException.
    // A click on an item (null: on empty space): OnMouseDown, the selection moves, OnChange,
    // OnMouseUp, OnClick; for the right button then the popup menu.
    void ClickItem(TListItem* item, TMouseButton button = mbLeft, TShiftState shift = 0);
    // A double-click: the click, then OnDblClick.
    void DoubleClickItem(TListItem* item);
    // A click on a column header: OnColumnClick when ColumnClick is on.
    void ClickColumn(int index);

    TLVChangeEvent OnChange;
    TLVSelectItemEvent OnSelectItem;
    TLVColumnClickEvent OnColumnClick;
    TLVCompareEvent OnCompare;
    TLVDeletedEvent OnDeletion;
    TLVNotifyEvent OnInsert;

    // Dynamic operations.
    virtual void ColClick(TListColumn* Column);
    virtual void Delete(TListItem* Item);
    virtual void InsertItem(TListItem* Item);
    virtual void Change(TListItem* Item, TItemChange Change);

    void NotifyChanged(TUIChange what, const TUIChangeDetail& detail = {}) override;

protected:
    // The inherited handling of a key: VK_UP/VK_DOWN/VK_HOME/VK_END/VK_PRIOR/VK_NEXT move the
    // selection.
    void WMKeyDown(TWMKeyDown& Message) override;
    // The inherited handling of a typed character: after OnKeyPress, the item whose caption
    // begins with what was typed is selected (TTypeAhead).
    void WMChar(TWMChar& Message) override;
    void WMLButtonDown(TWMLButtonDown& Message) override;
    void WMRButtonDown(TWMRButtonDown& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TListItems;
    friend class TListItem;
    friend class TListColumn;
    friend class TListColumns;
    void MouseButtonDown(TWMMouse& Message, TMouseButton button);

    TListItems* FItems;
    TListColumns* FColumns;
    TTypeAhead FTypeAhead;
    TListItem* FSelected = nullptr;
    TViewStyle FViewStyle = vsIcon;
    bool FReadOnly = false;
    bool FRowSelect = false;
    bool FHideSelection = true;
    bool FColumnClick = true;
    bool FShowColumnHeaders = true;
    TCustomImageList* FSmallImages = nullptr;
    TCustomImageList* FLargeImages = nullptr;
    int FItemHeight = 17;
    bool FDestroyingView = false;
};

// The list view as forms place it.
class TListView : public TCustomListView {
public:
    explicit TListView(TComponent* AOwner) : TCustomListView(AOwner) {}
};
