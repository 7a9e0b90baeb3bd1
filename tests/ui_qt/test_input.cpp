// A person's mouse and keyboard input on the Qt widgets reaches the window classes' entry
// points in the order it happened, and what those change is what the widgets then show.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "platform/ui/qt/QtPictures.h"
#include "tests/ui_qt/SampleForm.h"

namespace {
using Log = std::vector<std::string>;

// Searches the first column at all depths for the exact text and gives the first match, or null if
// there is none.
QTreeWidgetItem* ItemWithText(QTreeWidget* w, const QString& text)
{
    const auto found = w->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Where the expand button of an item is drawn.
QPoint ExpandButtonOf(QTreeWidget* w, QTreeWidgetItem* item)
{
    // The item's rectangle begins after its indentation, so the button's middle lies half an
    // indentation to the left. With an indentation of 20 and an item that begins at 20, the point
    // is x = 10.
    const QRect r = w->visualItemRect(item);
    return QPoint(r.left() - w->indentation() / 2, r.center().y());
}
}  // namespace

TEST_F(QtFormTest, TreeClicksAndArrowKeysMoveTheModelSelectionWhichTheWidgetThenShows)
{
    QTreeWidget* tree = TreeWidget();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 3);

    // Mouse events go to the viewport, whose coordinates CentreOf uses; key events go to the tree
    // itself.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      CentreOf(tree, ItemWithText(tree, "Modules")));
    EXPECT_EQ(Form->Tree->Selected(), Form->Modules);
    EXPECT_EQ(tree->currentItem()->text(0), "Modules");

    // The key is seen first, then the selection it moves.
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(Form->Tree->Selected(), Form->Drivers);
    EXPECT_EQ(tree->currentItem()->text(0), "Drivers");
    QTest::keyClick(tree, Qt::Key_Home);
    EXPECT_EQ(tree->currentItem()->text(0), "Processes");

    // The order is the point here. The press and the key are logged before the selection they
    // move, so a handler for either still finds the old selection.
    EXPECT_EQ(Form->Events, (Log{"tree down", "tree change Modules", "tree key 40",
                                 "tree change Drivers", "tree key 36", "tree change Processes"}));
}

TEST_F(QtFormTest, SelectedNodeIsDrawnWithItsSelectedPicture)
{
    QTreeWidget* tree = TreeWidget();
    QTreeWidgetItem* processes = ItemWithText(tree, "Processes");
    Form->Tree->SetSelected(Form->Processes);
    // Turned into an image at once, because the next selection change gives the item another icon.
    const QImage selected = processes->icon(0).pixmap(16, 16).toImage();
    Form->Tree->SetSelected(Form->Drivers);
    const QImage normal = processes->icon(0).pixmap(16, 16).toImage();
    // Makes sure that the two pictures differ at all; otherwise the checks below could not tell a
    // selected node from a normal one.
    EXPECT_NE(selected, normal);
    EXPECT_EQ(normal, PictureIcon(TImageEntry{spFolder, ""}).pixmap(16, 16).toImage());
    EXPECT_EQ(selected, PictureIcon(TImageEntry{spFolderOpen, ""}).pixmap(16, 16).toImage());
}

TEST_F(QtFormTest, ExpandButtonAndDoubleClickExpandThroughTheModel)
{
    QTreeWidget* tree = TreeWidget();
    QTreeWidgetItem* modules = ItemWithText(tree, "Modules");
    // The item has no children yet, so the button is there just because the model says there will
    // be some.
    ASSERT_EQ(modules->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // The button asks the model, whose handler adds the first child lazily.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, ExpandButtonOf(tree, modules));
    EXPECT_TRUE(Form->Modules->Expanded());
    EXPECT_TRUE(modules->isExpanded());
    ASSERT_EQ(modules->childCount(), 1);
    EXPECT_EQ(modules->child(0)->text(0), "Modules.1");
    EXPECT_EQ(Form->Tree->Selected(), nullptr);  // the button does not select

    // The press that comes first in a double click selects the node. The double click is then
    // logged before the open node collapses.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, CentreOf(tree, modules));
    EXPECT_FALSE(Form->Modules->Expanded());
    EXPECT_FALSE(modules->isExpanded());

    // The log starts with the expanding: a press on the button is not reported as "tree down".
    EXPECT_EQ(Form->Events, (Log{"tree expanding Modules", "tree down", "tree change Modules",
                                 "tree dblclick", "tree collapsing Modules"}));
}

TEST_F(QtFormTest, RightClickOpensThePopupMenuAndTheChosenItemFires)
{
    QTreeWidget* tree = TreeWidget();
    // Has to come before the click. The menu runs its own event loop inside the click, and from
    // there the timer finds it and picks the item.
    WhenActive<QMenu>(
        [](QMenu* menu) {
            ASSERT_EQ(menu->actions().size(), 1);
            // Return fires the active item, so one has to be made active first.
            menu->setActiveAction(menu->actions().first());
            QTest::keyClick(menu, Qt::Key_Return);
        },
        true);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {},
                      CentreOf(tree, ItemWithText(tree, "Drivers")));
    EXPECT_EQ(Form->Tree->Selected(), Form->Drivers);  // right-click selects in this tree
    // The selection changes before the popup handler runs, so that handler can already ask the
    // tree which node was meant.
    EXPECT_EQ(Form->Events, (Log{"tree right down", "tree change Drivers", "popup", "popup Kill"}));
}

TEST_F(QtFormTest, ListRowsHeadersAndKeysReachTheListView)
{
    QTreeView* list = ListWidget();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), "Value");
    EXPECT_EQ(RowText(list, 1, 1), "value of Image");

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCentre(list, 1));
    EXPECT_EQ(Form->List->Selected(), Form->List->Items()[1]);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(Form->List->ItemIndex(), 2);
    EXPECT_EQ(list->currentIndex().row(), 2);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, RowCentre(list, 0));

    QHeaderView* header = list->header();
    // Ten pixels into the second section, since close to a section's edge the header would take
    // the press as the start of a resize.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));

    // The three selections, by click, by key and by double click, leave one line apiece, because
    // the form's handler skips the rows that lose the selection. The double click first selects
    // row 0 and then reports itself.
    EXPECT_EQ(Form->Events, (Log{"list change Image", "list change Owner", "list change Process id",
                                 "list dblclick", "column 1"}));
}

// Typing in a view selects the item whose text begins with what was typed: the class searches,
// the widget shows its choice, and Qt's own keyboard search never moves the selection.
TEST_F(QtFormTest, TypingInTheTreeOrTheListSelectsTheItemThatBeginsWithIt)
{
    QTreeWidget* tree = TreeWidget();
    ASSERT_NE(tree, nullptr);
    tree->setFocus();
    // The case does not matter: "dr" finds "Drivers".
    QTest::keyClicks(tree, "dr");
    EXPECT_EQ(Form->Tree->Selected(), Form->Drivers);
    EXPECT_EQ(tree->currentItem()->text(0), "Drivers");
    // An M typed by itself would begin "Modules". That the selection stays shows that the letters
    // add up, and that Qt's own search does not step in.
    QTest::keyClick(tree, Qt::Key_M);  // "drm" begins nothing: the selection stays
    EXPECT_EQ(Form->Tree->Selected(), Form->Drivers);

    QTreeView* list = ListWidget();
    ASSERT_NE(list, nullptr);
    list->setFocus();
    // The "drm" typed in the tree has no effect here: the list searches for its own text and finds
    // "Owner", its third row.
    QTest::keyClicks(list, "ow");
    EXPECT_EQ(Form->List->ItemIndex(), 2);
    EXPECT_EQ(list->currentIndex().row(), 2);
    // A Ctrl key types nothing.
    QTest::keyClick(list, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(Form->List->ItemIndex(), 2);
}

TEST_F(QtFormTest, ListRowsFollowSingleChangesAndDeletions)
{
    QTreeView* list = ListWidget();
    QAbstractItemModel* rows = list->model();
    // Subitem 0 is shown in column 1, as column 0 holds the caption.
    Form->List->Items()[0]->SubItems().Put(0, "4242");
    EXPECT_EQ(RowText(list, 0, 1), "4242");
    // The rows are now Process id, Parent, Image, Owner. Index 2, selected below, is Image, and
    // deleting row 0 moves it to row 1.
    TListItem* added = Form->List->Items().Insert(1);
    added->SetCaption("Parent");
    ASSERT_EQ(rows->rowCount(), 4);
    EXPECT_EQ(RowText(list, 1, 0), "Parent");
    Form->List->SetSelected(Form->List->Items()[2]);
    Form->List->Items().Delete(0);
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(RowText(list, 0, 0), "Parent");
    EXPECT_EQ(list->currentIndex().row(), 1);  // the selected item moved up with its row
    Form->List->Items().Clear();
    EXPECT_EQ(rows->rowCount(), 0);
}

TEST_F(QtFormTest, TabClicksGoThroughThePageControlAndHiddenTabsAreSkipped)
{
    auto* tabs = WidgetOf<QTabWidget>(Form->Pages);
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "Environment");

    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(Form->Pages->ActivePage(), Form->Environment);
    EXPECT_EQ(tabs->currentIndex(), 1);

    // A hidden tab keeps its place in the bar, so Environment is still index 1 and the current
    // page does not change.
    Form->General->SetTabVisible(false);
    EXPECT_FALSE(bar->isTabVisible(0));
    EXPECT_EQ(tabs->currentIndex(), 1);
    Form->General->SetTabVisible(true);
    Form->Pages->SetActivePage(Form->General);
    EXPECT_EQ(tabs->currentIndex(), 0);
    // The click is the one thing that counts as a change here; hiding a tab and setting the active
    // page from code do not fire OnChange.
    EXPECT_EQ(Form->Events, (Log{"pages change"}));
}

TEST_F(QtFormTest, MenuShortCutsFireOnceThroughTheFormAndMenuActionsFireTheirItem)
{
    QTreeWidget* tree = TreeWidget();
    // Sent to the tree and not to the menu. The form takes the key first, so there is one menu
    // entry and no "tree key" line in the log.
    QTest::keyClick(tree, Qt::Key_F5);
    EXPECT_EQ(Form->Events, (Log{"menu Refresh"}));

    auto* window = Backend->WidgetOf(Form);
    QMenuBar* bar = window->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    QMenu* file = bar->actions().first()->menu();
    ASSERT_NE(file, nullptr);
    QAction* refresh = file->actions().first();
    // The key's name follows a tab in the text, and a Qt menu draws that part in its shortcut
    // column.
    EXPECT_EQ(refresh->text(), "&Refresh\tF5");
    refresh->trigger();
    EXPECT_EQ(Form->Events, (Log{"menu Refresh", "menu Refresh"}));

    // The same QAction must follow the model: a pointer taken before the change stays good, and a
    // new caption keeps the key's name behind it.
    Form->Refresh->SetEnabled(false);
    EXPECT_FALSE(refresh->isEnabled());
    Form->Refresh->SetCaption("Re&load");
    EXPECT_EQ(refresh->text(), "Re&load\tF5");
}

TEST_F(QtFormTest, ToolbarButtonsShowHintsPicturesAndEnabledStates)
{
    auto* toolbar = WidgetOf<QToolBar>(Form->Toolbar);
    ASSERT_NE(toolbar, nullptr);
    const QList<QAction*> actions = toolbar->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->toolTip(), "Refresh");
    EXPECT_FALSE(actions[0]->icon().isNull());
    EXPECT_FALSE(actions[1]->isEnabled());

    auto* button = dynamic_cast<QToolButton*>(toolbar->widgetForAction(actions[0]));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Form->Events, (Log{"tool Refresh"}));

    Form->ToolKill->SetEnabled(true);
    EXPECT_TRUE(actions[1]->isEnabled());
    Form->ToolKill->SetVisible(false);
    // The hidden button is still in the toolbar's list at the same index; hiding does not remove
    // the action.
    EXPECT_FALSE(toolbar->actions()[1]->isVisible());
}

TEST_F(QtFormTest, CloseBoxAsksTheFormAndAVetoKeepsTheWindow)
{
    Form->OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
    QWidget* window = Backend->WidgetOf(Form);
    window->close();
    QApplication::processEvents();
    // Both sides are checked, because a veto that kept just the model visible would leave the form
    // without its window.
    EXPECT_TRUE(Form->Visible());
    EXPECT_TRUE(window->isVisible());

    // With no handler nobody objects and the window closes. The form is hidden and not deleted: it
    // is still asked below, and TearDown deletes it.
    Form->OnCloseQuery = nullptr;
    window->close();
    QApplication::processEvents();
    EXPECT_FALSE(Form->Visible());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(QtFormTest, CheckBoxClicksToggleTheModelWhichTheBoxThenShows)
{
    // Made after the form is shown, so the backend has to give a widget to a control that arrives
    // late. It lies below the edit box, which ends at 30.
    auto* box = new TCheckBox(Form);
    box->SetParent(Form->Environment);
    box->SetBounds(8, 40, 200, 20);
    box->SetCaption("Show unnamed");
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    // The box has to be on the page in front to be visible and laid out when the click comes.
    Form->Pages->SetActivePage(Form->Environment);
    QApplication::processEvents();
    auto* check = WidgetOf<QCheckBox>(box);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), "Show unnamed");

    // Aims at the little box at the left edge, not at the middle of the 200 pixels, which may lie
    // beyond the end of the text.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(clicks, 1);
    box->SetChecked(false);  // code changes it: drawn, and OnClick as for any change
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(clicks, 2);
}
