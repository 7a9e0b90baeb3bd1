// A small form with the controls of the program's main window: menu, toolbar, tree, splitter,
// pages with a report list and an edit box, status bar, and a popup menu on the tree. Every
// event it receives is written to a log, so that tests see what reached the model and in
// which order.
#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Vcl.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtConvert.h"

// Builds a complete small window out of the model's controls and gives the tests a fixture that
// shows it through the Qt backend. The constructor wires handlers that append a line to Events, so
// a test sends mouse or key input to a Qt widget and then compares the log, the model's state and
// what the widget shows. The fixture makes the backend before the form and deletes them in the
// reverse order. Popup menus and modal dialogs are answered from a timer that has to be started
// before the input that opens them.
class TSampleForm : public TForm {
public:
    explicit TSampleForm(TComponent* owner) : TForm(owner)
    {
        SetCaption("Sample");
        SetBounds(0, 0, 640, 420);
        SetPosition(poScreenCenter);

        // The order of the Add calls fixes the image indexes used below and in the tests: 0 is the
        // folder, 1 the open folder, 2 the process, 3 the module. Insert a picture in front and
        // the nodes and rows show the wrong ones.
        Images = new TImageList(this);
        Images->Add(spFolder);
        Images->Add(spFolderOpen);
        Images->Add(spProcess);
        Images->Add(spModule);

        Menu1 = new TMainMenu(this);
        auto* file = new TMenuItem(this);
        file->SetCaption("&File");
        Menu1->Items()->Add(file);
        Refresh = new TMenuItem(this);
        Refresh->SetCaption("&Refresh");
        Refresh->SetShortCut(ShortCut(VK_F5, 0));
        Refresh->OnClick = [this](TObject*) { Log("menu Refresh"); };
        file->Add(Refresh);
        SetMenu(Menu1);

        Dock = new TDock97(this);
        Dock->SetParent(this);
        Dock->SetAlign(alTop);
        Dock->SetHeight(27);
        Toolbar = new TToolbar97(this);
        Toolbar->SetParent(Dock);
        ToolRefresh = new TToolbarButton97(this);
        ToolRefresh->SetParent(Toolbar);
        ToolRefresh->SetGlyph(spRefresh);
        // The part before the bar is the short hint, which the toolbar test expects as the
        // button's tooltip; the rest is the long text.
        ToolRefresh->SetHint("Refresh|Reads everything again");
        ToolRefresh->OnClick = [this](TObject*) { Log("tool Refresh"); };
        ToolKill = new TToolbarButton97(this);
        ToolKill->SetParent(Toolbar);
        ToolKill->SetLeft(30);
        ToolKill->SetGlyph(spKill);
        ToolKill->SetHint("Kill process");
        ToolKill->SetEnabled(false);

        Tree = new TTreeView(this);
        Tree->SetParent(this);
        Tree->SetAlign(alLeft);
        Tree->SetWidth(200);
        Tree->SetReadOnly(true);
        Tree->SetImages(Images);
        // With this set, a right press first moves the selection to the node under the mouse, so
        // the popup opens for that node.
        Tree->SetRightClickSelect(true);
        Tree->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int, int) {
            Log(b == mbRight ? "tree right down" : "tree down");
        };
        Tree->OnChange = [this](TObject*, TTreeNode* n) { Log("tree change " + Name(n)); };
        Tree->OnDblClick = [this](TObject*) { Log("tree dblclick"); };
        // The key arrives by reference and is left as it is, so it still moves the selection
        // afterwards. The log holds its virtual key code: 40 for Down, 36 for Home.
        Tree->OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
            Log("tree key " + std::to_string(key));
        };
        // Runs before the node opens. For Modules the first call finds no children but the flag
        // set, and adds "Modules.1"; at the next opening Count() is 1 and nothing is added. The
        // unnamed bool is left alone, so the node may open.
        Tree->OnExpanding = [this](TObject*, TTreeNode* n, bool&) {
            Log("tree expanding " + Name(n));
            // A lazy tree adds the children when a node first opens.
            if (n->Count() == 0 && n->HasChildren()) Tree->Items().AddChild(n, n->Text() + ".1");
        };
        Tree->OnCollapsing = [this](TObject*, TTreeNode* n, bool&) {
            Log("tree collapsing " + Name(n));
        };
        Processes = Tree->Items().AddChild(nullptr, "Processes");
        Processes->SetImageIndex(0);
        Processes->SetSelectedIndex(1);
        Modules = Tree->Items().AddChild(nullptr, "Modules");
        // Promises children that do not exist yet. Without it the node would have no expand
        // button, and the lazy handler above could not be reached by a click.
        Modules->SetHasChildren(true);
        Drivers = Tree->Items().AddChild(nullptr, "Drivers");

        TreePopup = new TPopupMenu(this);
        TreePopup->OnPopup = [this](TObject*) { Log("popup"); };
        Kill = new TMenuItem(this);
        Kill->SetCaption("&Kill");
        Kill->OnClick = [this](TObject*) { Log("popup Kill"); };
        TreePopup->Items()->Add(Kill);
        Tree->SetPopupMenu(TreePopup);

        // Sits between the tree and the pages: the tree ends at 200, the splitter takes 3 pixels,
        // and the pages begin at 203. The left position places it after the tree among the
        // left-aligned controls.
        Splitter = new TSplitter(this);
        Splitter->SetParent(this);
        Splitter->SetAlign(alLeft);
        Splitter->SetLeft(200);
        Splitter->SetWidth(3);

        Status = new TStatusBar(this);
        Status->SetParent(this);
        Status->SetAlign(alBottom);
        Status->SetHeight(18);
        Status->SetSimplePanel(true);
        Status->SetSimpleText("Ready");

        Pages = new TPageControl(this);
        Pages->SetParent(this);
        Pages->SetAlign(alClient);
        Pages->OnChange = [this](TObject*) { Log("pages change"); };
        // The order of creation gives the tab indexes the tests use: General is 0, Environment is
        // 1.
        General = new TTabSheet(this);
        General->SetCaption("General info");
        General->SetPageControl(Pages);
        Environment = new TTabSheet(this);
        Environment->SetCaption("Environment");
        Environment->SetPageControl(Pages);

        List = new TListView(this);
        List->SetParent(General);
        List->SetAlign(alClient);
        List->SetViewStyle(vsReport);
        List->SetRowSelect(true);
        List->SetSmallImages(Images);
        List->OnColumnClick = [this](TObject*, TListColumn* c) {
            Log("column " + std::to_string(c->Index()));
        };
        // A change is reported for a row that loses the selection as well, so the filter keeps a
        // move from one row to another down to a single log line, naming the new row.
        List->OnChange = [this](TObject*, TListItem* item, TItemChange) {
            if (item && item->Selected()) Log("list change " + item->Caption());
        };
        List->OnDblClick = [this](TObject*) { Log("list dblclick"); };
        // Column 0 shows an item's caption and column 1 its first subitem. The width of 150 is the
        // written width below which the column width tests expect no fill to go.
        for (const char* caption : {"Name", "Value"}) {
            TListColumn* column = List->Columns().Add();
            column->SetCaption(caption);
            column->SetWidth(150);
        }
        for (const char* name : {"Process id", "Image", "Owner"}) {
            TListItem* item = List->Items().Add();
            item->SetCaption(name);
            item->SubItems().Add(std::string("value of ") + name);
            item->SetImageIndex(2);
        }

        Edit = new TEdit(this);
        Edit->SetParent(Environment);
        Edit->SetBounds(8, 8, 200, 22);
        Edit->SetReadOnly(true);
        Edit->SetText("PATH=/usr/bin");
    }

    // Nothing here clears the log. Tests compare all of it, so building and showing the form must
    // leave it empty.
    void Log(const std::string& entry) { Events.push_back(entry); }
    // A selection change may come without a node, which is logged as "(none)".
    static std::string Name(const TTreeNode* n) { return n ? n->Text() : "(none)"; }

    TImageList* Images;
    TMainMenu* Menu1;
    TMenuItem* Refresh;
    TDock97* Dock;
    TToolbar97* Toolbar;
    TToolbarButton97* ToolRefresh;
    TToolbarButton97* ToolKill;
    TTreeView* Tree;
    // These three nodes belong to the tree. Once a test deletes a node or clears the tree, its
    // pointer here must not be used.
    TTreeNode* Processes;
    TTreeNode* Modules;
    TTreeNode* Drivers;
    TPopupMenu* TreePopup;
    TMenuItem* Kill;
    TSplitter* Splitter;
    TStatusBar* Status;
    TPageControl* Pages;
    TTabSheet* General;
    TTabSheet* Environment;
    TListView* List;
    TEdit* Edit;
    std::vector<std::string> Events;
};

// A backend and a shown sample form for each test.
class QtFormTest : public ::testing::Test {
protected:
    // The backend has to exist before the form, whose controls get their widgets from it. Running
    // the events lets the window be shown and laid out before a test asks for positions.
    void SetUp() override
    {
        Backend = std::make_unique<TQtBackend>();
        Form = new TSampleForm(nullptr);
        Form->Show();
        QApplication::processEvents();
    }
    // The form goes first, while the backend that holds its widgets is still there. Events are run
    // after both steps so that nothing posted by one test reaches the next.
    void TearDown() override
    {
        delete Form;
        QApplication::processEvents();
        Backend.reset();
        QApplication::processEvents();
    }

    template <class W>
    W* WidgetOf(const TComponent* c) const
    {
        // Gives null when the component has no widget or one of another kind, so tests assert on
        // the result before using it.
        return dynamic_cast<W*>(Backend->WidgetOf(c));
    }
    QTreeWidget* TreeWidget() const { return WidgetOf<QTreeWidget>(Form->Tree); }
    // The list is a plain QTreeView over a model, not a QTreeWidget, so its rows are read through
    // model() and not as items.
    QTreeView* ListWidget() const { return WidgetOf<QTreeView>(Form->List); }
    // A list row's text and the middle of its first cell.
    static QString RowText(QTreeView* list, int row, int column)
    {
        return list->model()->index(row, column).data().toString();
    }
    static QPoint RowCentre(QTreeView* list, int row)
    {
        return list->visualRect(list->model()->index(row, 0)).center();
    }
    // The middle of a node's or row's text, in viewport coordinates.
    static QPoint CentreOf(QTreeWidget* w, QTreeWidgetItem* item)
    {
        return w->visualItemRect(item).center();
    }
    // Runs the action from the loop once a widget of the wanted kind is active (a popup
    // menu, a message box, a modal dialog), so that it answers a modal call in progress.
    template <class W, class F>
    static void WhenActive(F action, bool popup = false)
    {
        auto* poll = new QTimer;
        // The lambda holds copies of the timer, the action and the flag, because this function has
        // returned long before the timer first fires.
        QObject::connect(poll, &QTimer::timeout, [poll, action, popup] {
            QWidget* w =
                popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
            // No active widget yet, or one of another kind, leaves the timer running for another
            // try 10 ms later.
            if (auto* wanted = dynamic_cast<W*>(w)) {
                // Stopped before the action runs, as the action may process events itself and
                // would otherwise be started a second time. The timer is still emitting its signal
                // here, so it is deleted later and not at once.
                poll->stop();
                poll->deleteLater();
                action(wanted);
            }
        });
        poll->start(10);
    }

    std::unique_ptr<TQtBackend> Backend;
    // Owned by the fixture and deleted by hand in TearDown, since it has to go before the backend.
    TSampleForm* Form = nullptr;
};
