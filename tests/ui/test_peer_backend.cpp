// The peer-keeping part that the drawing backends share, over a backend whose peers only
// record what reached them: which control's peer hears a change, that peers come with a shown
// form and go with their control, the modal loop's end, the menu bar's rebuild from the loop,
// the aligned layout, the splitter's neighbour and its drag, and which keys reach a control.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PeerBackend.h"
#include "platform/ui/SplitterDrag.h"
#include "platform/ui/Vcl.h"

namespace {

struct THeard {
    const TControl* Control;
    TUIChange What;
    bool operator==(const THeard& other) const
    {
        return Control == other.Control && What == other.What;
    }
};

class TRecordingBackend;

class TRecordingPeer : public TUIPeer {
public:
    TRecordingPeer(TRecordingBackend& backend, TControl* control, bool host);
    ~TRecordingPeer() override;

    bool Open(TUIPeer* parent) override
    {
        if (parent) SetLaidOutIn(Control()->Parent());
        return true;
    }
    bool Exists() const override { return true; }
    bool TakesChildren() const override { return FHost; }
    bool HasClientHost() const override { return FHost; }
    TRect ClientRect() const override
    {
        return TRect(0, 0, Control()->Width(), Control()->Height());
    }
    void SyncAll() override {}
    void Changed(TUIChange what, const TUIChangeDetail&) override;
    void ToolbarItemChanged(TControl* item, TUIChange what) override;
    void RebuildMenuBar() override;

protected:
    void Move(const TRect&) override {}
    void ApplyVisible() override {}
    void ApplyEnabled() override {}
    void ApplyFont() override {}

private:
    TRecordingBackend& FBackend;
    bool FHost;
};

class TRecordingBackend : public TPeerBackend {
public:
    TRecordingBackend() { Application->SetBackend(this); }
    ~TRecordingBackend() override
    {
        DropAllPeers();
        if (Application) Application->SetBackend(nullptr);
    }

    std::vector<THeard> Heard;         // changes that reached a peer
    std::vector<THeard> ToolbarHeard;  // changes of toolbar items that reached a toolbar's peer
    std::vector<const TControl*> Dropped;
    int MenuRebuildsPosted = 0;
    int MenuBarsRebuilt = 0;
    int ModalWakes = 0;
    std::vector<TCustomForm*> ModalFormsSeen;
    // What happens while a modal loop runs (it returns when the action is done).
    std::function<void(TCustomForm&)> WhileModal;
    bool ModalLoopEnded = false;

    using TPeerBackend::ModalForms;
    using TPeerBackend::RebuildMenuBars;

    void RunMessageLoop() override {}
    void QuitMessageLoop() override {}
    void ProcessMessages() override {}
    void MessagesPosted() override {}
    void StartTimer(TTimer*, unsigned) override {}
    void StopTimer(TTimer*) override {}
    int MessageBox(const AnsiString&, const AnsiString&, UINT) override { return IDOK; }
    void PopupMenu(TPopupMenu*, int, int) override {}
    void SetCursor(TCursor) override {}
    void ListFonts(TStringList&) override {}

protected:
    std::unique_ptr<TUIPeer> MakeFormPeer(TCustomForm* form) override { return Make(form, true); }
    std::unique_ptr<TUIPeer> MakeTreePeer(TCustomTreeView* tree) override
    {
        return Make(tree, false);
    }
    std::unique_ptr<TUIPeer> MakeListPeer(TCustomListView* list) override
    {
        return Make(list, false);
    }
    std::unique_ptr<TUIPeer> MakePageControlPeer(TPageControl* pages) override
    {
        return Make(pages, true);
    }
    std::unique_ptr<TUIPeer> MakeTabSheetPeer(TTabSheet* sheet) override
    {
        return Make(sheet, true);
    }
    std::unique_ptr<TUIPeer> MakeToolbarPeer(TToolbar97* toolbar) override
    {
        return Make(toolbar, true);
    }
    std::unique_ptr<TUIPeer> MakeStandardPeer(TControl* control) override
    {
        return Make(control, dynamic_cast<TPanel*>(control) || dynamic_cast<TDock97*>(control));
    }
    void RunModalLoop(TModalLoop& loop) override
    {
        ModalFormsSeen = ModalForms();
        if (WhileModal) WhileModal(*loop.Form);
        ModalLoopEnded = loop.Ended;
    }
    void WakeModalLoop(TModalLoop&) override { ++ModalWakes; }
    void PostMenuRebuild() override { ++MenuRebuildsPosted; }

private:
    std::unique_ptr<TUIPeer> Make(TControl* control, bool host)
    {
        return std::make_unique<TRecordingPeer>(*this, control, host);
    }
};

TRecordingPeer::TRecordingPeer(TRecordingBackend& backend, TControl* control, bool host)
    : TUIPeer(backend, control), FBackend(backend), FHost(host)
{
}

TRecordingPeer::~TRecordingPeer()
{
    FBackend.Dropped.push_back(Control());
}

void TRecordingPeer::Changed(TUIChange what, const TUIChangeDetail& detail)
{
    FBackend.Heard.push_back(THeard{Control(), what});
    TUIPeer::Changed(what, detail);
}

void TRecordingPeer::ToolbarItemChanged(TControl* item, TUIChange what)
{
    if (dynamic_cast<TToolbar97*>(Control())) FBackend.ToolbarHeard.push_back(THeard{item, what});
}

void TRecordingPeer::RebuildMenuBar()
{
    if (dynamic_cast<TCustomForm*>(Control())) ++FBackend.MenuBarsRebuilt;
}

// A form with a panel that holds an edit box, a tree beside a splitter, and a toolbar with a
// button in a dock.
struct TSample {
    explicit TSample(TComponent* owner)
    {
        Form = new TForm(owner);
        Form->SetBounds(0, 0, 300, 200);
        Dock = new TDock97(Form);
        Dock->SetParent(Form);
        Dock->SetAlign(alTop);
        Dock->SetHeight(20);
        Toolbar = new TToolbar97(Form);
        Toolbar->SetParent(Dock);
        Button = new TToolbarButton97(Form);
        Button->SetParent(Toolbar);
        Tree = new TTreeView(Form);
        Tree->SetParent(Form);
        Tree->SetAlign(alLeft);
        Tree->SetWidth(100);
        Splitter = new TSplitter(Form);
        Splitter->SetParent(Form);
        Splitter->SetAlign(alLeft);
        Splitter->SetLeft(100);
        Splitter->SetWidth(3);
        Panel = new TPanel(Form);
        Panel->SetParent(Form);
        Panel->SetAlign(alClient);
        Edit = new TEdit(Form);
        Edit->SetParent(Panel);
        Edit->SetBounds(5, 5, 50, 20);
    }
    TForm* Form;
    TDock97* Dock;
    TToolbar97* Toolbar;
    TToolbarButton97* Button;
    TTreeView* Tree;
    TSplitter* Splitter;
    TPanel* Panel;
    TEdit* Edit;
};

TEST(PeerBackend, AShownFormsControlsHavePeersAndEachChangeReachesItsOwn)
{
    TRecordingBackend backend;
    TComponent owner(nullptr);
    TSample s(&owner);
    // Before the form is shown nothing has a peer, and its changes reach none.
    s.Edit->SetText("before");
    EXPECT_EQ(backend.PeerOf(s.Form), nullptr);
    EXPECT_EQ(backend.PeerOf(s.Edit), nullptr);
    EXPECT_TRUE(backend.Heard.empty());

    s.Form->Show();
    for (TControl* c :
         std::vector<TControl*>{s.Form, s.Dock, s.Toolbar, s.Tree, s.Splitter, s.Panel, s.Edit})
        EXPECT_NE(backend.PeerOf(c), nullptr);
    // Its toolbar's peer draws a toolbar button.
    EXPECT_EQ(backend.PeerOf(s.Button), nullptr);

    struct TCase {
        const char* Name;
        std::function<void()> Change;
        THeard Expected;
    };
    const std::vector<TCase> cases = {
        {"edit text", [&] { s.Edit->SetText("after"); }, {s.Edit, TUIChange::Text}},
        {"panel hidden", [&] { s.Panel->SetVisible(false); }, {s.Panel, TUIChange::Visible}},
        {"tree disabled", [&] { s.Tree->SetEnabled(false); }, {s.Tree, TUIChange::Enabled}},
        {"form caption", [&] { s.Form->SetCaption("Sample"); }, {s.Form, TUIChange::Text}},
    };
    for (const TCase& c : cases) {
        backend.Heard.clear();
        c.Change();
        ASSERT_FALSE(backend.Heard.empty()) << c.Name;
        for (const THeard& heard : backend.Heard)
            EXPECT_EQ(heard.Control, c.Expected.Control) << c.Name;
        EXPECT_NE(std::find(backend.Heard.begin(), backend.Heard.end(), c.Expected),
                  backend.Heard.end())
            << c.Name;
    }

    // A toolbar button's change goes to its toolbar's peer, and to no peer of its own.
    backend.Heard.clear();
    s.Button->SetEnabled(false);
    EXPECT_TRUE(backend.Heard.empty());
    EXPECT_EQ(backend.ToolbarHeard, (std::vector<THeard>{{s.Button, TUIChange::Enabled}}));
}

TEST(PeerBackend, APeerGoesWithItsControlAndComesWithANewParent)
{
    TRecordingBackend backend;
    TComponent owner(nullptr);
    TSample s(&owner);
    s.Form->Show();

    // Destroyed: a panel's peer goes, and that of the edit box it owns with it.
    auto* panel = new TPanel(&owner);
    panel->SetParent(s.Form);
    auto* inner = new TEdit(panel);
    inner->SetParent(panel);
    ASSERT_NE(backend.PeerOf(inner), nullptr);
    delete panel;
    EXPECT_EQ(backend.PeerOf(panel), nullptr);
    EXPECT_EQ(backend.PeerOf(inner), nullptr);
    EXPECT_EQ(backend.Dropped, (std::vector<const TControl*>{inner, panel}));

    // Destroyed: a panel that holds an edit box it does not own leaves the box without a
    // parent, and so without a peer.
    backend.Dropped.clear();
    panel = new TPanel(&owner);
    panel->SetParent(s.Form);
    auto* lodger = new TEdit(&owner);
    lodger->SetParent(panel);
    ASSERT_NE(backend.PeerOf(lodger), nullptr);
    delete panel;
    EXPECT_EQ(lodger->Parent(), nullptr);
    EXPECT_EQ(backend.PeerOf(lodger), nullptr);
    EXPECT_EQ(backend.Dropped, (std::vector<const TControl*>{lodger, panel}));
    backend.Heard.clear();
    lodger->SetText("orphan");
    EXPECT_TRUE(backend.Heard.empty());

    // Taken out of the shown form, a panel's peer goes with those of the controls in it.
    backend.Dropped.clear();
    s.Panel->SetParent(nullptr);
    EXPECT_EQ(backend.PeerOf(s.Panel), nullptr);
    EXPECT_EQ(backend.PeerOf(s.Edit), nullptr);
    EXPECT_EQ(backend.Dropped, (std::vector<const TControl*>{s.Edit, s.Panel}));
    // Put back, it gains them again.
    s.Panel->SetParent(s.Form);
    EXPECT_NE(backend.PeerOf(s.Panel), nullptr);
    EXPECT_NE(backend.PeerOf(s.Edit), nullptr);

    // Taken out of the shown form, a control loses its peer; put into it, it gains one.
    auto* edit = new TEdit(&owner);
    edit->SetParent(s.Form);
    EXPECT_NE(backend.PeerOf(edit), nullptr);
    edit->SetParent(nullptr);
    EXPECT_EQ(backend.PeerOf(edit), nullptr);
    backend.Heard.clear();
    edit->SetText("gone");
    EXPECT_TRUE(backend.Heard.empty());

    // A form of its own that is not shown has no peer for its controls.
    TSample hidden(&owner);
    edit->SetParent(hidden.Form);
    EXPECT_EQ(backend.PeerOf(edit), nullptr);
    EXPECT_EQ(backend.PeerOf(hidden.Edit), nullptr);

    // A toolbar button that moves is heard of by the toolbars that have peers.
    backend.ToolbarHeard.clear();
    s.Button->SetParent(nullptr);
    EXPECT_EQ(backend.ToolbarHeard, (std::vector<THeard>{{s.Button, TUIChange::Parent}}));
}

TEST(PeerBackend, AModalLoopEndsWhenTheResultIsSetOrTheFormCloses)
{
    struct TCase {
        const char* Name;
        std::function<void(TCustomForm&)> WhileModal;
        int Result;
        bool Ended;
    };
    const std::vector<TCase> cases = {
        {"result set", [](TCustomForm& f) { f.SetModalResult(mrOk); }, mrOk, true},
        {"closed", [](TCustomForm& f) { f.Close(); }, mrCancel, true},
        {"hidden", [](TCustomForm& f) { f.SetVisible(false); }, mrCancel, true},
        {"nothing done", [](TCustomForm&) {}, mrCancel, false},
    };
    for (const TCase& c : cases) {
        TRecordingBackend backend;
        TComponent owner(nullptr);
        TSample s(&owner);
        backend.WhileModal = c.WhileModal;
        EXPECT_EQ(s.Form->ShowModal(), c.Result) << c.Name;
        EXPECT_EQ(backend.ModalFormsSeen, std::vector<TCustomForm*>{s.Form}) << c.Name;
        EXPECT_EQ(backend.ModalLoopEnded, c.Ended) << c.Name;
        EXPECT_EQ(backend.ModalWakes, c.Ended ? 1 : 0) << c.Name;
        EXPECT_TRUE(backend.ModalForms().empty()) << c.Name;
    }
}

TEST(PeerBackend, MenuBarsAreRebuiltOnceFromTheLoop)
{
    TRecordingBackend backend;
    TComponent owner(nullptr);
    TSample s(&owner);
    auto* menu = new TMainMenu(s.Form);
    auto* file = new TMenuItem(s.Form);
    file->SetCaption("&File");
    menu->Items()->Add(file);
    s.Form->SetMenu(menu);
    s.Form->Show();
    backend.RebuildMenuBars();  // what was asked for while the form was made
    backend.MenuRebuildsPosted = 0;
    backend.MenuBarsRebuilt = 0;

    auto* item = new TMenuItem(s.Form);
    item->SetCaption("&Refresh");
    file->Add(item);
    item->SetCaption("Re&fresh");
    EXPECT_EQ(backend.MenuRebuildsPosted, 1);
    EXPECT_EQ(backend.MenuBarsRebuilt, 0);
    backend.RebuildMenuBars();
    EXPECT_EQ(backend.MenuBarsRebuilt, 1);
    item->SetEnabled(false);
    EXPECT_EQ(backend.MenuRebuildsPosted, 2);

    // A popup menu has no bar to rebuild.
    auto* popup = new TPopupMenu(s.Form);
    auto* popupItem = new TMenuItem(s.Form);
    popup->Items()->Add(popupItem);
    popupItem->SetCaption("Copy");
    EXPECT_EQ(backend.MenuRebuildsPosted, 2);
}

TEST(PeerBackend, ChildrenAreLaidOutByAlignmentAndTheSplitterFindsItsNeighbour)
{
    TRecordingBackend backend;
    TComponent owner(nullptr);
    TSample s(&owner);
    s.Form->Show();
    // Left, top, right, bottom of where the layout put the control's peer.
    auto rect = [&](TControl* c) {
        const TRect r = backend.PeerOf(c)->LaidOut();
        return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
               std::to_string(r.Right) + "," + std::to_string(r.Bottom);
    };
    EXPECT_EQ(rect(s.Dock), "0,0,300,20");
    EXPECT_EQ(rect(s.Tree), "0,20,100,200");
    EXPECT_EQ(rect(s.Splitter), "100,20,103,200");
    EXPECT_EQ(rect(s.Panel), "103,20,300,200");
    EXPECT_EQ(rect(s.Edit), "5,5,55,25");
    EXPECT_EQ(backend.AdjoiningSibling(s.Splitter), s.Tree);

    // A hidden tree takes no room, and the splitter has no neighbour then.
    s.Tree->SetVisible(false);
    EXPECT_EQ(rect(s.Splitter), "0,20,3,200");
    EXPECT_EQ(rect(s.Panel), "3,20,300,200");
    EXPECT_EQ(backend.AdjoiningSibling(s.Splitter), nullptr);
}

TEST(PeerBackend, KeysReachTheControlUnlessTheToolkitKeepsThem)
{
    TRecordingBackend backend;
    TComponent owner(nullptr);
    TSample s(&owner);
    s.Form->Show();
    std::vector<WORD> pressed;
    s.Tree->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { pressed.push_back(key); };
    struct TCase {
        WORD Key;
        TShiftState Shift;
        bool TextKeys;  // false: the control edits text itself
        bool Routed;
    };
    const std::vector<TCase> cases = {
        {VK_F5, 0, true, true},           {'A', 0, true, true},
        {'A', 0, false, false},           {'C', ssCtrl, false, false},
        {'R', ssCtrl, false, true},       {VK_F5, 0, false, true},
        {VK_RETURN, 0, false, true},      {VK_LEFT, ssCtrl, false, false},
        {'X', ssAlt, false, true},        {VK_TAB, 0, true, false},
        {VK_SHIFT, ssShift, true, false}, {0, 0, true, false},
    };
    for (const TCase& c : cases) {
        pressed.clear();
        EXPECT_EQ(backend.RouteKey(s.Tree, c.Key, c.Shift, c.TextKeys), c.Routed)
            << "key " << c.Key << " shift " << c.Shift << " text " << c.TextKeys;
        EXPECT_EQ(pressed.size(), c.Routed ? 1u : 0u) << "key " << c.Key;
    }
}

}  // namespace

namespace {

TEST(SplitterDrag, TheNeighbourFollowsTheMouseButNeverShrinksBelowTheMinimum)
{
    struct TCase {
        TAlign Align;
        int Dx, Dy;
        int Expected;  // the neighbour's width (left, right) or height (top, bottom)
    };
    const std::vector<TCase> cases = {
        {alLeft, 25, 7, 125},   {alLeft, -90, 0, 30}, {alRight, 25, 0, 75},
        {alRight, -40, 9, 140}, {alTop, 8, -20, 80},  {alBottom, 0, -20, 120},
        {alBottom, 0, 95, 30},
    };
    for (const TCase& c : cases) {
        TRecordingBackend backend;
        TComponent owner(nullptr);
        auto* form = new TForm(&owner);
        form->SetBounds(0, 0, 400, 300);
        auto* neighbour = new TPanel(&owner);
        neighbour->SetParent(form);
        neighbour->SetAlign(c.Align);
        neighbour->SetBounds(0, 0, 100, 100);
        auto* splitter = new TSplitter(&owner);
        splitter->SetParent(form);
        splitter->SetAlign(c.Align);
        splitter->SetBounds(0, 0, 3, 3);
        form->Show();

        TSplitterDrag drag;
        ASSERT_TRUE(drag.Start(backend, splitter, TPoint(50, 50))) << c.Align;
        drag.MoveTo(TPoint(50 + c.Dx, 50 + c.Dy));
        const bool horizontal = TSplitterDrag::Horizontal(splitter);
        EXPECT_EQ(horizontal, c.Align == alLeft || c.Align == alRight);
        EXPECT_EQ(horizontal ? neighbour->Width() : neighbour->Height(), c.Expected) << c.Align;
        drag.End();
        drag.MoveTo(TPoint(0, 0));
        EXPECT_EQ(horizontal ? neighbour->Width() : neighbour->Height(), c.Expected) << c.Align;
    }

    // Without a neighbour placed against it there is nothing to drag.
    TRecordingBackend backend;
    TComponent owner(nullptr);
    auto* form = new TForm(&owner);
    form->SetBounds(0, 0, 400, 300);
    auto* splitter = new TSplitter(&owner);
    splitter->SetParent(form);
    splitter->SetAlign(alLeft);
    form->Show();
    TSplitterDrag drag;
    EXPECT_FALSE(drag.Start(backend, splitter, TPoint(5, 5)));
    EXPECT_FALSE(drag.Dragging());
}

}  // namespace
