// Components and controls: ownership and the removal notification, fonts that follow their
// parent, check boxes, edit selections, tab sheets, toolbar buttons and image lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Vcl.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace {

// Remembers a peer component and forgets it when it goes.
class TWatcher : public TComponent {
public:
    // Only stores the pointer and does not ask for a notification. The watched component must
    // therefore share the owner, or the caller must use FreeNotification, or Watched would be left
    // dangling.
    TWatcher(TComponent* owner, TComponent* watched) : TComponent(owner), Watched(watched) {}
    TComponent* Watched;
    std::vector<TOperation> Heard;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        if (AComponent == Watched) {
            Heard.push_back(Operation);
            if (Operation == opRemove) Watched = nullptr;
        }
    }
};

TEST(Components, OwnedComponentsGoWithTheirOwnerAndOthersHearOfIt)
{
    THeadlessBackend backend;
    auto* owner = new TComponent(nullptr);
    auto* watched = new TComponent(owner);
    auto* watcher = new TWatcher(owner, watched);
    watched->SetName("ListView");
    EXPECT_EQ(owner->ComponentCount(), 2);
    // Names are compared without regard to case: "ListView" is found as "listview".
    EXPECT_EQ(owner->FindComponent("listview"), watched);
    delete watched;
    EXPECT_EQ(watcher->Watched, nullptr);
    // One entry: the watched component had joined the owner before the watcher existed, so its
    // insertion was not heard, and its removal is reported once.
    EXPECT_EQ(watcher->Heard, std::vector<TOperation>{opRemove});
    EXPECT_EQ(owner->ComponentCount(), 1);

    // A component of another owner is heard of through FreeNotification.
    TComponent otherOwner(nullptr);
    auto* foreign = new TComponent(&otherOwner);
    watcher->Watched = foreign;
    watcher->FreeNotification(foreign);
    // Destroys what otherOwner owns but not otherOwner itself, which lives on the stack.
    otherOwner.DestroyComponents();
    EXPECT_EQ(watcher->Watched, nullptr);

    // The owner destroys the rest; each is destroyed once (ASan checks).
    new TComponent(watcher);
    delete owner;
}

// A font change on the form must travel through the panel to the label two levels down, and must
// stop at a control with a font of its own.
TEST(Controls, FontsFollowTheirParentUntilSetThemselves)
{
    THeadlessBackend backend;
    TForm form(nullptr);
    form.Font().SetName("MS Sans Serif");
    form.Font().SetHeight(-11);
    form.Font().SetCharset(RUSSIAN_CHARSET);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    auto* label = new TLabel(&form);
    label->SetParent(panel);
    auto* own = new TLabel(&form);
    own->SetParent(panel);
    // Changing any part of a control's own font cuts its tie to the parent, so ParentFont becomes
    // false without being set.
    own->Font().SetName("Courier");
    EXPECT_FALSE(own->ParentFont());

    // Made after the children have their parents, so it tests passing on a change and not just
    // copying the font at the start.
    form.Font().SetName("Tahoma");
    EXPECT_EQ(label->Font().Name(), "Tahoma");
    EXPECT_EQ(label->Font().Height(), -11);
    // A negative height is in pixels of the character itself: 11 * 72 / 96 = 8.25, which gives 8
    // points.
    EXPECT_EQ(label->Font().Size(), 8);
    EXPECT_EQ(label->Font().Charset(), RUSSIAN_CHARSET);
    EXPECT_TRUE(label->ParentFont());
    EXPECT_EQ(own->Font().Name(), "Courier");
}

TEST(Controls, ClientToScreenAddsTheBoundsOfEveryParent)
{
    THeadlessBackend backend;
    TForm form(nullptr);
    form.SetBounds(10, 20, 700, 500);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(5, 27, 200, 200);
    // Traced: 10 + 5 + 1 = 16 across and 20 + 27 + 2 = 49 down. ScreenToClient below takes the
    // same offsets off again.
    EXPECT_EQ(panel->ClientToScreen(TPoint(1, 2)), TPoint(16, 49));
    EXPECT_EQ(panel->ScreenToClient(TPoint(16, 49)), TPoint(1, 2));
    EXPECT_EQ(panel->ParentForm(), &form);
}

TEST(Controls, CheckBoxClickTogglesAndEveryChangeFiresOnClick)
{
    THeadlessBackend backend;
    TForm form(nullptr);
    auto* box = new TCheckBox(&form);
    box->SetCaption("Show &unnamed handles");
    box->SetTag(12);
    std::vector<bool> clicks;
    box->OnClick = [&](TObject* sender) {
        clicks.push_back(static_cast<TCheckBox*>(sender)->Checked());
    };
    box->Click();
    box->ClickByUser();
    box->SetChecked(false);  // no change: no event
    box->SetChecked(true);
    EXPECT_EQ(clicks, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(box->Tag(), 12);
}

TEST(Controls, EditSelectionAndAutoSelect)
{
    THeadlessBackend backend;
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetText("C:\\WINNT\\system32\\csrss.exe");
    edit->SetAutoSelect(false);
    // With AutoSelect off, entering takes the focus but selects nothing.
    edit->Enter();
    EXPECT_EQ(edit->SelLength(), 0);
    EXPECT_TRUE(edit->Focused());
    // Positions count from 0: "C:\\" takes up 0 to 2, so 3 is the W and five characters give
    // "WINNT".
    edit->SetSelStart(3);
    edit->SetSelLength(5);
    EXPECT_EQ(edit->SelText(), "WINNT");
    // A length that runs past the end is cut to the remaining text.
    edit->SetSelLength(1000);
    EXPECT_EQ(edit->SelText(), "WINNT\\system32\\csrss.exe");
    edit->SetAutoSelect(true);
    edit->Enter();
    EXPECT_EQ(edit->SelText(), edit->Text());
    edit->SetText("x");
    // The whole old text was selected, so the selection has to be brought back into the new
    // one-character text. The sum checks where it ends and accepts either a caret at the end or
    // "x" selected.
    EXPECT_EQ(edit->SelStart() + edit->SelLength(), 1);
}

// Pages and tabs are numbered apart: PageIndex counts each sheet, TabIndex the visible ones, with
// -1 for a hidden tab. With the second sheet hidden, the third has page index 2 but tab index 1.
TEST(Controls, HidingTheActiveTabLeavesItActive)
{
    THeadlessBackend backend;
    TForm form(nullptr);
    auto* pc = new TPageControl(&form);
    pc->SetParent(&form);
    std::vector<TTabSheet*> sheets;
    for (const char* caption : {"General info", "Process DLLs", "Processes hierarchy"}) {
        auto* sheet = new TTabSheet(&form);
        sheet->SetCaption(caption);
        sheet->SetPageControl(pc);
        sheets.push_back(sheet);
    }
    // The first sheet added becomes active by itself.
    EXPECT_EQ(pc->ActivePage(), sheets[0]);
    pc->SetActivePage(sheets[1]);
    sheets[1]->SetTabVisible(false);
    EXPECT_EQ(pc->ActivePage(), sheets[1]);
    EXPECT_EQ(pc->TabCount(), 2);
    EXPECT_EQ(sheets[2]->TabIndex(), 1);
    EXPECT_EQ(sheets[1]->TabIndex(), -1);
    EXPECT_EQ(sheets[2]->PageIndex(), 2);

    int changes = 0;
    pc->OnChange = [&](TObject*) { ++changes; };
    // The argument is a tab index: 1 means the third sheet here. Read as a page index it would
    // pick the hidden sheet.
    pc->ClickTab(1);
    EXPECT_EQ(pc->ActivePage(), sheets[2]);
    EXPECT_EQ(changes, 1);

    // A destroyed page leaves the control; the next one becomes active.
    delete sheets[2];
    EXPECT_EQ(pc->PageCount(), 2);
    // The sheet that takes over still has its tab hidden, so a hidden tab does not keep a page
    // from becoming active.
    EXPECT_EQ(pc->ActivePage(), sheets[1]);
}

TEST(Controls, ToolbarButtonsAndMenuItemsClickOnlyWhenEnabled)
{
    THeadlessBackend backend;
    TForm form(nullptr);
    auto* dock = new TDock97(&form);
    dock->SetParent(&form);
    auto* bar = new TToolbar97(&form);
    bar->SetParent(dock);
    auto* button = new TToolbarButton97(&form);
    button->SetParent(bar);
    button->SetHint("connect|Connect to remote host");
    button->SetGlyph(spConnect);
    auto* item = new TMenuItem(&form);
    int clicks = 0;
    // One handler serves both, so the count of 2 is one click each while enabled and none after.
    TNotifyEvent handler = [&](TObject*) { ++clicks; };
    button->OnClick = handler;
    item->OnClick = handler;
    button->ClickByUser();
    item->ChooseByUser();
    button->SetEnabled(false);
    item->SetEnabled(false);
    button->ClickByUser();
    // Even a click made by code is ignored while the item is disabled, not just the user's choice.
    item->Click();
    EXPECT_EQ(clicks, 2);
    // The part of the hint before the bar is the short one.
    EXPECT_EQ(button->ShortHint(), "connect");
    EXPECT_EQ(button->Width(), 23);
}

TEST(Controls, ImageListsNamePicturesAndReferencesToThemClear)
{
    THeadlessBackend backend;
    TForm form(nullptr);
    auto* images = new TImageList(&form);
    for (TStockPicture p :
         {spFolder, spFolderOpen, spProcess, spModule, spDevice, spMissing, spSmile, spProperty})
        images->Add(p);
    EXPECT_EQ(images->Count(), 8);
    EXPECT_EQ(images->Entry(5).Stock, spMissing);
    EXPECT_EQ(images->Entry(100).Stock, spNone);
    auto* tree = new TTreeView(&form);
    auto* list = new TListView(&form);
    tree->SetImages(images);
    list->SetSmallImages(images);
    delete images;
    EXPECT_EQ(tree->Images(), nullptr);
    EXPECT_EQ(list->SmallImages(), nullptr);
}

TEST(Controls, TheCursorAndFontsGoThroughTheBackend)
{
    THeadlessBackend backend;
    backend.InstalledFonts.Add("Tahoma");
    Application->SetBackend(&backend);
    EXPECT_GE(Screen->Fonts().IndexOf("Tahoma"), 0);
    Screen->SetCursor(crHourGlass);
    Screen->SetCursor(crDefault);
    // Each change is passed on as it is made, in order, including the return to the default
    // cursor.
    EXPECT_EQ(backend.Cursors, (std::vector<TCursor>{crHourGlass, crDefault}));
}

}  // namespace
