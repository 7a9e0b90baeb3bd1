// What a component tells its backend when a part of its state changes: the kind of change
// and, for a change of one node, item, column, menu item or tab sheet, which one.
#pragma once

#include <variant>

class TTreeNode;
class TListItem;
class TListColumn;
class TMenuItem;
class TTabSheet;

// What part of a component's state changed. A control that is inside an update bracket
// (TTreeNodes::BeginUpdate, TListItems::BeginUpdate) holds its changes back and reports each
// kind once, for the whole control, when the outermost bracket ends; ItemDeleting is never
// held back, so that a backend can drop what it keeps for a node or item before it is freed.
enum class TUIChange {
    Text,     // caption or text
    Bounds,   // position, size or alignment
    Visible,  // shown or hidden (a form: shown or closed)
    Enabled,
    Font,
    Color,
    Parent,  // moved to another parent (or removed from it)
    Hint,
    Picture,  // image index, image list or stock picture
    Checked,
    Options,       // any other setting (read-only, bevels, border style, row select ...)
    Items,         // nodes, list items, menu items, tab sheets or image-list entries: the one
                   // that was added or changed, or all of them; a list view's items can also
                   // be the same ones in a new order (a sort)
    ItemDeleting,  // the node, item, column, menu item or tab sheet about to be freed, or all
    Columns,       // list-view columns: the one that changed, or all of them
    Selection,     // selected node or item (tree, list), checked tab
    Expanded,      // the tree node that was expanded or collapsed
    ActivePage,    // a page control's active page
    ModalResult,   // a modal form's result became non-zero: its modal loop should end
};

// Which part of the component a change concerns. Empty: the whole component (all of its
// nodes or items). A null pointer makes an empty detail too.
class TUIChangeDetail {
public:
    TUIChangeDetail() = default;
    TUIChangeDetail(const TTreeNode* node) { Set(node); }
    TUIChangeDetail(const TListItem* item) { Set(item); }
    TUIChangeDetail(const TListColumn* column) { Set(column); }
    TUIChangeDetail(const TMenuItem* item) { Set(item); }
    TUIChangeDetail(const TTabSheet* page) { Set(page); }
    // A list view's items: the same ones, only in a new order.
    static TUIChangeDetail Reordered()
    {
        TUIChangeDetail d;
        d.FPart = TReordered{};
        return d;
    }

    bool Whole() const { return std::holds_alternative<std::monostate>(FPart); }
    bool IsReordered() const { return std::holds_alternative<TReordered>(FPart); }
    // The part named, or null when the detail names something else (or nothing).
    const TTreeNode* Node() const { return Get<const TTreeNode*>(); }
    const TListItem* Item() const { return Get<const TListItem*>(); }
    const TListColumn* Column() const { return Get<const TListColumn*>(); }
    const TMenuItem* MenuItem() const { return Get<const TMenuItem*>(); }
    const TTabSheet* Page() const { return Get<const TTabSheet*>(); }

    bool operator==(const TUIChangeDetail& other) const { return FPart == other.FPart; }
    bool operator!=(const TUIChangeDetail& other) const { return !(*this == other); }

private:
    struct TReordered {
        bool operator==(const TReordered&) const { return true; }
    };
    template <typename T>
    void Set(T part)
    {
        if (part) FPart = part;
    }
    template <typename T>
    T Get() const
    {
        const T* part = std::get_if<T>(&FPart);
        return part ? *part : nullptr;
    }

    std::variant<std::monostate, const TTreeNode*, const TListItem*, const TListColumn*,
                 const TMenuItem*, const TTabSheet*, TReordered>
        FPart;
};
