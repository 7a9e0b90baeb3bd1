// A fill widens every column to its longest text and its caption, never below the width as
// written, and never past the room the view leaves beside the others: a 7-digit pid and a long
// caption are shown whole, a very long path whole in its tooltip.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>

#include "tests/ui_qt/SampleForm.h"

TEST_F(QtFormTest, AFillWidensEachColumnToItsLongestTextButNeverNarrowsIt)
{
    QTreeView* view = ListWidget();
    TListColumns& columns = Form->List->Columns();
    columns[0]->SetWidth(45);   // narrower than a pid of seven digits
    columns[1]->SetWidth(150);  // wider than every value below

    const std::string path = "/usr/lib/x86_64-linux-gnu/" + std::string(120, 'p') + ".so.6";
    const struct {
        const char* caption;
        std::string value;
    } rows[] = {{"1234567", "short"}, {"Default hard error mode", "0x0000"}};
    // Columns made anew inside the bracket, as a page does when it is shown: their change is
    // drawn after the items' at the bracket's end.
    Form->List->Items().BeginUpdate();
    Form->List->Items().Clear();
    columns[0]->SetWidth(40);
    for (const auto& row : rows) {
        TListItem* item = Form->List->Items().Add();
        item->SetCaption(row.caption);
        item->SubItems().Add(row.value);
        item->SetImageIndex(2);
    }
    Form->List->Items().EndUpdate();

    const QFontMetrics metrics(view->font());
    const int caption = metrics.horizontalAdvance("Default hard error mode");
    EXPECT_GT(view->columnWidth(0), caption + 16) << "the caption and its picture fit";
    EXPECT_EQ(view->columnWidth(1), 150) << "a column whose texts fit keeps its width";

    // The next fill fits its own texts: a long path widens the value column, as far as the
    // view leaves room beside the first one.
    Form->List->Items().BeginUpdate();
    Form->List->Items().Add()->SubItems().Add(path);
    Form->List->Items().EndUpdate();
    const int room = view->viewport()->width() - view->columnWidth(0);
    ASSERT_LT(room, metrics.horizontalAdvance(QString::fromStdString(path)));
    EXPECT_EQ(view->columnWidth(1), room);
}

namespace {

// The tooltip the view shows over a point of its viewport, as one line ("" for none).
QString TooltipAt(QTreeView* view, QPoint point)
{
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, point, view->viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(view->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text().remove('\n') : QString();
}

}  // namespace

// One 3,800-character path pushes no other column out of sight: its column takes the room the
// others leave, never less than its width as written, and the cut path shows whole in a
// tooltip; a text shown whole has none. A tree node cut by the view's edge shows whole too.
TEST_F(QtFormTest, ALongTextTakesOnlyTheRoomTheOtherColumnsLeaveAndShowsWholeInATooltip)
{
    QTreeView* view = ListWidget();
    const std::string path = "/opt/" + std::string(3800, 'd') + "/libvery.so";
    Form->List->Items().BeginUpdate();
    Form->List->Items().Clear();
    TListItem* item = Form->List->Items().Add();
    item->SetCaption(path);
    item->SubItems().Add("short");
    Form->List->Items().EndUpdate();
    const int width = view->viewport()->width();
    EXPECT_LE(view->columnWidth(0) + view->columnWidth(1), width) << "the value column is seen";
    EXPECT_EQ(view->columnWidth(1), 150);
    EXPECT_GE(view->columnWidth(0), 150);
    // A wider window leaves more room, and the path takes it.
    const int before = view->columnWidth(0);
    Form->SetWidth(Form->Width() + 200);
    QCoreApplication::processEvents();
    EXPECT_GT(view->columnWidth(0), before);
    EXPECT_EQ(view->columnWidth(0) + view->columnWidth(1), view->viewport()->width());

    // The tree: a node whose text runs past the view's edge, and one shown whole.
    QTreeWidget* tree = TreeWidget();
    const std::string name = "process " + std::string(300, 'n');
    TTreeNode* node = Form->Tree->Items().AddChild(nullptr, name);
    QTreeWidgetItem* cutNode = tree->topLevelItem(tree->topLevelItemCount() - 1);
    ASSERT_NE(cutNode, nullptr);
    QTreeWidgetItem* wholeNode = tree->topLevelItem(0);

    // Texts shown whole first (a tooltip once shown fades out only after a while).
    const QRect cut = view->visualRect(view->model()->index(0, 0));
    const QRect whole = view->visualRect(view->model()->index(0, 1));
    EXPECT_EQ(TooltipAt(view, whole.center()), QString());
    EXPECT_EQ(TooltipAt(tree, tree->visualItemRect(wholeNode).center()), QString());
    EXPECT_EQ(TooltipAt(view, cut.center()).toStdString(), path);
    EXPECT_EQ(TooltipAt(tree, tree->visualItemRect(cutNode).center()).toStdString(), name);
    Form->Tree->Items().Delete(node);
}

namespace {

// The list anew, one row: the caption and a short value.
void FillOneRow(TSampleForm& form, const std::string& caption)
{
    form.List->Items().BeginUpdate();
    form.List->Items().Clear();
    TListItem* item = form.List->Items().Add();
    item->SetCaption(caption);
    item->SubItems().Add("short");
    form.List->Items().EndUpdate();
    QCoreApplication::processEvents();
}

}  // namespace

// A column the fill widened to its longest text shows that text whole: no tooltip over it.
TEST_F(QtFormTest, ATextTheFillMadeRoomForHasNoTooltip)
{
    QTreeView* view = ListWidget();
    FillOneRow(*Form, "/usr/lib/x86_64-linux-gnu/libexample.so.1");
    const QRect cell = view->visualRect(view->model()->index(0, 0));
    ASSERT_LT(cell.left() + cell.width(), view->viewport()->width()) << "the column fits whole";
    EXPECT_EQ(TooltipAt(view, cell.center()), QString());
}

// A width the person dragged stays while the window is resized; the next fill fits the column
// to its texts again.
TEST_F(QtFormTest, ADraggedColumnWidthSurvivesAResizeUntilTheNextFill)
{
    QTreeView* view = ListWidget();
    const auto fill = [&] { FillOneRow(*Form, "/usr/bin/bash"); };
    fill();
    const int fitted = view->columnWidth(0);
    view->header()->resizeSection(0, fitted + 123);  // as a drag of the header's edge does
    Form->SetWidth(Form->Width() + 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->columnWidth(0), fitted + 123);
    fill();
    EXPECT_EQ(view->columnWidth(0), fitted);
}
