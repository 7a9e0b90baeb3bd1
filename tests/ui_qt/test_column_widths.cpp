// A fill widens every column to its longest text and its caption, never below the width as
// written: a 7-digit pid, a long caption, a long path are shown whole.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTreeView>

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

    // The next fill fits its own texts: a long path widens the value column.
    Form->List->Items().BeginUpdate();
    Form->List->Items().Add()->SubItems().Add(path);
    Form->List->Items().EndUpdate();
    EXPECT_GE(view->columnWidth(1), metrics.horizontalAdvance(QString::fromStdString(path)));
}
