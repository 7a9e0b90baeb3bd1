// The smart tree and list in real Qt widgets: clicks, arrow keys and a header click made with
// QTest give the same reports as in the headless tests. Runs offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/qt/QtBackend.h"
#include "program/components/SmartExplorer.h"

namespace {

// Runs Qt's events until the condition holds or a generous limit has passed; the tests check
// what happened, never how long it took.
bool WaitFor(const std::function<bool()>& condition, int limitMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs) return false;
        QTest::qWait(10);
    }
    return true;
}

// Runs Qt's events for a while, so that a report that should not come has its chance.
void Settle(int ms)
{
    QTest::qWait(ms);
}

struct TNodeData {
    std::string Name;
};

class ExplorerInQt : public ::testing::Test {
protected:
    TQtBackend Backend;
    std::unique_ptr<TForm> Form;
    // Tree and List are made with the form as owner and go with it, so neither pointer may be used
    // after Form.reset().
    TSmartTreeView* Tree = nullptr;
    TSmartListView* List = nullptr;
    std::vector<std::string> Reports;
    std::map<std::string, int> Requests;  // sub-folder requests per parent text
    // Raised for each TNodeData made and lowered for each one deleted, so it must be back at zero
    // once the form is gone.
    int LiveData = 0;

    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 640, 400);
        Form->SetCaption("Explorer");
        Tree = new TSmartTreeView(Form.get());
        Tree->SetParent(Form.get());
        Tree->SetAlign(alLeft);
        Tree->SetWidth(220);
        List = new TSmartListView(Form.get());
        List->SetParent(Form.get());
        List->SetAlign(alClient);
        List->SetViewStyle(vsReport);

        // Four roots; only "Processes" has children.
        Tree->OnGetSubFolders = [this](TObject*, TTreeNode* Node, TFolderList* Folders) {
            // A null node asks for the root level, which is counted under the empty key. A parent
            // other than "Processes" gets no names, so its list stays empty.
            const std::string parent = Node ? Node->Text() : std::string();
            ++Requests[parent];
            std::vector<std::string> names;
            if (parent.empty())
                names = {"Processes", "Drivers", "Used DLLs", "Kernel"};
            else if (parent == "Processes")
                names = {"init", "sshd"};
            for (const std::string& name : names) {
                ++LiveData;
                // The last argument announces children before they are read: the node gets its
                // expand button from it, and the names are asked for on the first expansion.
                Folders->AddItem(name, new TNodeData{name}, name == "Processes");
            }
        };
        Tree->OnDeletion = [this](TObject*, TTreeNode* Node) {
            if (Node->Data()) {
                --LiveData;
                delete static_cast<TNodeData*>(Node->Data());
            }
        };
        Tree->OnFolderChanged = [this](TObject*, TTreeNode* Node) {
            Reports.push_back(Node ? Node->Text() : std::string());
        };

        AddColumn(List, "Name", 160, taLeftJustify);
        AddColumn(List, "Size", 100, taRightJustify);
        const struct {
            const char* Name;
            DWORD Size;
        } rows[] = {{"sshd", 1200000}, {"bash", 999}, {"init", 1000}, {"cron", 45000}};
        // The size is stored as grouped text, 1200000 as "1 200 000 ", so this column needs a sort
        // kind that does not compare plain text.
        for (const auto& r : rows) AddRow(List, r.Name, FormatGroupedNumber(r.Size), -1, nullptr);
        List->OnColumnClick = [this](TObject*, TListColumn* Column) {
            const CompareKind kinds[] = {0, 3};
            // Both sort fields are set before CustomSort, because the comparison reads them
            // through the fixture pointer passed as LPARAM; the lambda itself captures nothing.
            SortColumn = Column->Index();
            SortKind = kinds[Column->Index()];
            List->CustomSort(
                [](TListItem* a, TListItem* b, LPARAM self) {
                    auto* t = reinterpret_cast<ExplorerInQt*>(self);
                    return CompareListItems(a, b, t->SortColumn, t->SortKind);
                },
                reinterpret_cast<LPARAM>(this));
        };

        Form->Show();
        // Open comes after the handlers are set, since it needs OnGetSubFolders for the roots. The
        // first selection is reported later, from Qt's events; that report is awaited and cleared
        // so that a test starts with Reports empty and "Processes" selected.
        Tree->Open();
        ASSERT_TRUE(WaitFor([this] { return Reports.size() == 1; }));
        Reports.clear();
    }

    void TearDown() override
    {
        // Destroying the form deletes the nodes, and OnDeletion then lowers LiveData, so the count
        // is read afterwards.
        Form.reset();
        EXPECT_EQ(LiveData, 0);
    }

    QTreeWidget* TreeWidget() const { return qobject_cast<QTreeWidget*>(Backend.WidgetOf(Tree)); }
    // The list is drawn as a view over a model of its items.
    QTreeView* ListWidget() const { return qobject_cast<QTreeView*>(Backend.WidgetOf(List)); }

    void ClickRoot(int index)
    {
        QTreeWidget* w = TreeWidget();
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the tree widget itself.
        const QRect r = w->visualItemRect(w->topLevelItem(index));
        QTest::mouseClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }

    std::vector<std::string> ListColumn(int column) const
    {
        std::vector<std::string> texts;
        // Read from Qt's model and not from List's items, so the tests check the order and the
        // text that the widget shows.
        const QAbstractItemModel* model = ListWidget()->model();
        for (int i = 0; i < model->rowCount(); ++i)
            texts.push_back(model->index(i, column).data().toString().toStdString());
        return texts;
    }

    int SortColumn = 0;
    CompareKind SortKind = 0;
};

using Strings = std::vector<std::string>;

TEST_F(ExplorerInQt, AClickReportsOnceAfterItsHandling)
{
    ASSERT_NE(TreeWidget(), nullptr);
    ClickRoot(1);
    EXPECT_EQ(Tree->Selected(), Tree->Items().Root(1));
    // mouseClick returns with the selection already changed, but no wait has run Qt's events
    // since, so a report found here would have come from inside the click's handling.
    EXPECT_TRUE(Reports.empty()) << "reported inside the click";
    ASSERT_TRUE(WaitFor([this] { return !Reports.empty(); }));
    Settle(200);
    EXPECT_EQ(Reports, Strings{"Drivers"});
    EXPECT_TRUE(TreeWidget()->topLevelItem(1)->isSelected());
}

TEST_F(ExplorerInQt, ArrowKeysInQuickSuccessionGiveOneReportForTheLastNode)
{
    QTreeWidget* w = TreeWidget();
    ASSERT_NE(w, nullptr);
    // From "Processes", root 0, three steps pass "Drivers" and "Used DLLs" and end on "Kernel",
    // root 3. The roots are collapsed, so no child lies between. The two nodes passed must leave
    // no report of their own.
    for (int i = 0; i < 3; ++i) QTest::keyClick(w, Qt::Key_Down);
    EXPECT_EQ(Tree->Selected(), Tree->Items().Root(3));
    EXPECT_TRUE(Reports.empty());
    ASSERT_TRUE(WaitFor([this] { return !Reports.empty(); }));
    Settle(800);
    EXPECT_EQ(Reports, Strings{"Kernel"});
}

TEST_F(ExplorerInQt, ALevelIsReadWhenFirstExpandedAndOnlyThen)
{
    QTreeWidget* w = TreeWidget();
    ASSERT_EQ(w->topLevelItem(0)->childCount(), 1);  // the placeholder shows the button
    EXPECT_EQ(Requests.count("Processes"), 0u);
    QTest::keyClick(w, Qt::Key_Right);  // expands the selected "Processes"
    ASSERT_EQ(w->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(w->topLevelItem(0)->child(0)->text(0), "init");
    EXPECT_TRUE(w->topLevelItem(0)->isExpanded());
    QTest::keyClick(w, Qt::Key_Down);
    ASSERT_TRUE(WaitFor([this] { return !Reports.empty(); }));
    EXPECT_EQ(Reports, Strings{"init"});
    QTest::keyClick(w, Qt::Key_Left);  // to the parent
    QTest::keyClick(w, Qt::Key_Left);  // collapses it
    EXPECT_FALSE(w->topLevelItem(0)->isExpanded());
    QTest::keyClick(w, Qt::Key_Right);
    EXPECT_TRUE(w->topLevelItem(0)->isExpanded());
    // Still one request after the second expansion: collapsing keeps the nodes already read.
    EXPECT_EQ(Requests["Processes"], 1);
}

TEST_F(ExplorerInQt, AKeyThenAClickGiveOneReport)
{
    // The key selects "Drivers" and the click follows with no wait between, so the pending report
    // for "Drivers" must give way to the one for "Used DLLs".
    QTest::keyClick(TreeWidget(), Qt::Key_Down);
    ClickRoot(2);
    ASSERT_TRUE(WaitFor([this] { return !Reports.empty(); }));
    Settle(800);
    EXPECT_EQ(Reports, Strings{"Used DLLs"});
}

TEST_F(ExplorerInQt, AHeaderClickSortsByTheColumnsKind)
{
    QTreeView* w = ListWidget();
    ASSERT_NE(w, nullptr);
    QHeaderView* header = w->header();
    auto clickHeader = [&](int section) {
        // The middle of the section is clicked, away from the edges where a header starts a column
        // resize.
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    };
    clickHeader(1);
    EXPECT_EQ(ListColumn(0), (Strings{"bash", "init", "cron", "sshd"}));
    // The order is by number, so 999 comes before 1 000. As plain text "1 000 " would come first
    // and "999 " last.
    EXPECT_EQ(ListColumn(1), (Strings{"999 ", "1 000 ", "45 000 ", "1 200 000 "}));
    clickHeader(0);
    EXPECT_EQ(ListColumn(0), (Strings{"bash", "cron", "init", "sshd"}));

    // A picture of the window, for a person to look at.
    ClickRoot(1);
    ASSERT_TRUE(WaitFor([this] { return !Reports.empty(); }));
    QWidget* window = Backend.WidgetOf(Form.get());
    ASSERT_NE(window, nullptr);
    const QString file = QStringLiteral(VT_GRAB_DIR) + "/explorer.png";
    EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
}

TEST_F(ExplorerInQt, RefreshReportsOnceAndKeepsTheSelection)
{
    ClickRoot(2);
    ASSERT_TRUE(WaitFor([this] { return !Reports.empty(); }));
    // Drops the click's report, so what is checked below comes from Refresh, which reports the
    // selected node although the selection is the same as before.
    Reports.clear();
    Tree->Refresh();
    Settle(200);
    EXPECT_EQ(Reports, Strings{"Used DLLs"});
    QTreeWidget* w = TreeWidget();
    ASSERT_EQ(w->topLevelItemCount(), 4);
    EXPECT_TRUE(w->topLevelItem(2)->isSelected());
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to precede the QApplication, which reads the variable while it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
