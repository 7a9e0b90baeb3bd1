// A sorted list keeps its rows in the view: every row shows its item's texts in the new order,
// the selected item stays selected on its new row, and no reset happens unless the rows
// themselves changed too.
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include "tests/ui_qt/SampleForm.h"

namespace {
int ByCaption(TListItem* a, TListItem* b, LPARAM descending)
{
    const int r = a->Caption().compare(b->Caption());
    return descending ? -r : r;
}

class QtListSortTest : public QtFormTest {
protected:
    void SetUp() override
    {
        QtFormTest::SetUp();
        TListItems& items = Form->List->Items();
        items.Clear();
        for (const char* name : {"delta", "alpha", "echo", "charlie", "bravo"}) {
            TListItem* item = items.Add();
            item->SetCaption(name);
            item->SubItems().Add(std::string("value of ") + name);
        }
        QApplication::processEvents();
    }

    // What the view shows, row by row: caption and first sub-item.
    std::vector<std::string> Shown() const
    {
        QTreeView* view = ListWidget();
        std::vector<std::string> rows;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            rows.push_back((RowText(view, row, 0) + "|" + RowText(view, row, 1)).toStdString());
        return rows;
    }
    static std::vector<std::string> Rows(std::initializer_list<const char*> names)
    {
        std::vector<std::string> rows;
        for (const char* name : names) rows.push_back(std::string(name) + "|value of " + name);
        return rows;
    }
    int SelectedRow() const
    {
        const QModelIndexList rows = ListWidget()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() : -1;
    }
};

TEST_F(QtListSortTest, SortMovesRowsAndSelectionWithoutAReset)
{
    QTreeView* view = ListWidget();
    TListItem* echo = Form->List->Items()[2];
    Form->List->SetSelected(echo);
    ASSERT_EQ(SelectedRow(), 2);
    // What else holds on to a row (an open editor, an accessibility client) follows it too.
    const QPersistentModelIndex held(view->model()->index(2, 1));
    QSignalSpy resets(view->model(), &QAbstractItemModel::modelReset);
    QSignalSpy layouts(view->model(), &QAbstractItemModel::layoutChanged);
    const int rebuilds = Backend->RebuildCount();

    const struct {
        LPARAM Descending;
        std::vector<std::string> Expected;
        int EchoRow;
    } sorts[] = {
        {0, Rows({"alpha", "bravo", "charlie", "delta", "echo"}), 4},
        {1, Rows({"echo", "delta", "charlie", "bravo", "alpha"}), 0},
    };
    for (const auto& s : sorts) {
        SCOPED_TRACE(s.Descending ? "descending" : "ascending");
        Form->List->CustomSort(ByCaption, s.Descending);
        QApplication::processEvents();
        EXPECT_EQ(Shown(), s.Expected);
        EXPECT_EQ(SelectedRow(), s.EchoRow);
        EXPECT_EQ(view->selectionModel()->currentIndex().row(), s.EchoRow);
        EXPECT_EQ(Form->List->Selected(), echo);
        EXPECT_EQ(echo->Index(), s.EchoRow);
        EXPECT_EQ(held.row(), s.EchoRow);
        EXPECT_EQ(held.column(), 1);
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 2);
    EXPECT_EQ(Backend->RebuildCount(), rebuilds);

    // A click on a row after the sort reaches the item that row shows now.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(view, 3));
    ASSERT_NE(Form->List->Selected(), nullptr);
    EXPECT_EQ(Form->List->Selected()->Caption(), "bravo");
    EXPECT_EQ(SelectedRow(), 3);
}

// Inside an update bracket a sort is one change among others: the list is drawn anew once,
// with the rows as they are at the end.
TEST_F(QtListSortTest, SortInsideABracketWithOtherChangesRebuildsOnce)
{
    TListItems& items = Form->List->Items();
    const int rebuilds = Backend->RebuildCount();
    items.BeginUpdate();
    items[0]->Delete();  // delta
    TListItem* added = items.Add();
    added->SetCaption("aardvark");
    added->SubItems().Add("value of aardvark");
    Form->List->CustomSort(ByCaption, 0);
    QApplication::processEvents();
    EXPECT_EQ(Backend->RebuildCount(), rebuilds);
    items.EndUpdate();
    QApplication::processEvents();
    EXPECT_EQ(Backend->RebuildCount(), rebuilds + 1);
    EXPECT_EQ(Shown(), Rows({"aardvark", "alpha", "bravo", "charlie", "echo"}));
}

// No selection: the sort moves the rows and selects nothing.
TEST_F(QtListSortTest, SortWithoutSelectionSelectsNothing)
{
    Form->List->SetSelected(nullptr);
    Form->List->CustomSort(ByCaption, 1);
    QApplication::processEvents();
    EXPECT_EQ(Shown(), Rows({"echo", "delta", "charlie", "bravo", "alpha"}));
    EXPECT_EQ(SelectedRow(), -1);
    EXPECT_FALSE(ListWidget()->selectionModel()->hasSelection());
}
}  // namespace
