#include "platform/ui/Forms.h"

#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace {
// The backend of a run that has none: nothing is drawn and nobody answers.
class TNullBackend : public TUIBackend {
public:
    void Changed(TComponent*, TUIChange, const TUIChangeDetail&) override {}
    void Destroying(TComponent*) override {}
    void RunMessageLoop() override {}
    void QuitMessageLoop() override {}
    void ProcessMessages() override {}
    void MessagesPosted() override {}
    void StartTimer(TTimer*, unsigned) override {}
    void StopTimer(TTimer*) override {}
    int MessageBox(const AnsiString&, const AnsiString&, UINT) override { return 0; }
    void ShowModal(TCustomForm*) override {}
    void PopupMenu(TPopupMenu*, int, int) override {}
    void SetCursor(TCursor) override {}
    void ListFonts(TStringList&) override {}
};

TApplication TheApplication;

// Finds a visible, enabled button marked default (or cancel) on the form.
TButton* FindDialogButton(TWinControl* parent, bool wantDefault)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c->Visible() || !c->Enabled()) continue;
        if (auto* button = dynamic_cast<TButton*>(c))
            if (wantDefault ? button->Default() : button->Cancel()) return button;
        if (auto* win = dynamic_cast<TWinControl*>(c))
            if (TButton* found = FindDialogButton(win, wantDefault)) return found;
    }
    return nullptr;
}
}  // namespace

TApplication* Application = &TheApplication;

TCustomForm* GetParentForm(const TControl* control)
{
    const TControl* top = control;
    while (top && top->Parent()) top = top->Parent();
    return top ? dynamic_cast<TCustomForm*>(const_cast<TControl*>(top)) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner)
{
    BeginLoading();
    // Starts hidden, so that the first Show is a real change and fires OnShow.
    FVisible = false;
}

TCustomForm::~TCustomForm()
{
    // Owned components go while the form's own members still exist, because a removal can reach
    // Notification, which reads FMenu and FActiveControl.
    DestroyComponents();
}

void TCustomForm::SetPosition(TPosition v)
{
    if (v == FPosition) return;
    FPosition = v;
    NotifyChanged(TUIChange::Bounds);
}

void TCustomForm::SetWindowState(TWindowState v)
{
    if (v == FWindowState) return;
    FWindowState = v;
    NotifyChanged(TUIChange::Bounds);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v)
{
    if (v == FBorderStyle) return;
    FBorderStyle = v;
    NotifyChanged(TUIChange::Options);
}

void TCustomForm::SetMenu(TMainMenu* menu)
{
    if (menu == FMenu) return;
    if (FMenu) RemoveFreeNotification(FMenu);
    FMenu = menu;
    if (menu) FreeNotification(menu);
    NotifyChanged(TUIChange::Options);
}

void TCustomForm::SetActiveControl(TWinControl* control)
{
    if (control == FActiveControl) return;
    TWinControl* old = FActiveControl;
    FActiveControl = control;
    if (old && old->OnExit) old->OnExit(old);
    if (control && control->OnEnter) control->OnEnter(control);
    NotifyChanged(TUIChange::Selection);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FMenu) FMenu = nullptr;
    if (AComponent == FActiveControl) FActiveControl = nullptr;
}

void TCustomForm::SetVisible(bool visible)
{
    if (visible == Visible()) return;
    TWinControl::SetVisible(visible);
    if (visible)
        DoShow();
    else
        DoHide();
}

void TCustomForm::DoShow()
{
    if (OnShow) OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide) OnHide(this);
}

void TCustomForm::Show()
{
    EndLoading();
    SetVisible(true);
}

int TCustomForm::ShowModal()
{
    EndLoading();
    if (FModal || Visible()) throw Exception("Cannot make a visible window modal");
    FModalResult = mrNone;
    FModal = true;
    try {
        SetVisible(true);
        if (FModalResult == mrNone) Application->Backend().ShowModal(this);
    } catch (...) {
        FModal = false;
        SetVisible(false);
        throw;
    }
    if (FModalResult == mrNone) FModalResult = mrCancel;
    FModal = false;
    SetVisible(false);
    return FModalResult;
}

void TCustomForm::SetModalResult(TModalResult result)
{
    FModalResult = result;
    if (FModal && result != mrNone) NotifyChanged(TUIChange::ModalResult);
}

void TCustomForm::Close()
{
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    if (!canClose) return;
    if (FModal) {
        SetModalResult(mrCancel);
        return;
    }
    bool isMain = Application->MainForm() == this;
    TCloseAction action = isMain ? caFree : caHide;
    if (OnClose) OnClose(this, action);
    if (action == caNone) return;
    if (isMain) {
        Application->Terminate();
        SetVisible(false);
    } else if (action == caMinimize) {
        SetWindowState(wsMinimized);
    } else {
        SetVisible(false);
    }
}

bool TCustomForm::IsShortCut(WORD key, TShiftState shift)
{
    if (FMenu && FMenu->IsShortCut(key, shift)) return true;
    if (shift == 0 && (key == VK_RETURN || key == VK_ESCAPE)) {
        if (TButton* button = FindDialogButton(this, key == VK_RETURN)) {
            button->Click();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication()
    : TComponent(nullptr), FNullBackend(new TNullBackend), FBackend(FNullBackend.get())
{
}

TApplication::~TApplication()
{
    // Owned components go first, while Application and the installed backend are still in place,
    // so the destructor of a running timer can still call StopTimer.
    DestroyComponents();
    FBackend = FNullBackend.get();
    // The screen may be gone already at this point of the program's end; its cursor hook
    // checks Application.
    Application = nullptr;
}

void TApplication::SetBackend(TUIBackend* backend)
{
    FBackend = backend ? backend : FNullBackend.get();
    if (backend) {
        Screen->OnCursorChange = [](TCursor cursor) {
            if (Application) Application->Backend().SetCursor(cursor);
        };
        Screen->Fonts().Clear();
        backend->ListFonts(Screen->Fonts());
    } else {
        Screen->OnCursorChange = nullptr;
    }
}

void TApplication::AddForm(TCustomForm* form)
{
    form->EndLoading();
    if (!FMainForm) FMainForm = form;
}

void TApplication::Run()
{
    FTerminated = false;
    if (FMainForm) RunGuarded(FMainForm, [this] { FMainForm->Show(); });
    if (!FTerminated && FMainForm) FBackend->RunMessageLoop();
}

void TApplication::Terminate()
{
    FTerminated = true;
    FBackend->QuitMessageLoop();
}

void TApplication::ProcessMessages()
{
    FBackend->ProcessMessages();
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags)
{
    return FBackend->MessageBox(text, caption, flags);
}

void TApplication::ShowException(const Exception& E)
{
    MessageBox(E.Message(), FTitle, MB_OK | MB_ICONERROR);
}

void TApplication::HandleException(TObject* Sender)
{
    std::exception_ptr current = std::current_exception();
    if (!current) return;
    try {
        try {
            std::rethrow_exception(current);
        } catch (const Exception& e) {
            if (OnException)
                OnException(Sender, e);
            else
                ShowException(e);
        } catch (const std::exception& e) {
            Exception wrapped(e.what());
            if (OnException)
                OnException(Sender, wrapped);
            else
                ShowException(wrapped);
        } catch (...) {
            ShowException(Exception("Unknown exception"));
        }
    } catch (...) {
        // The display itself failed; nothing more can be shown.
    }
}

void TApplication::RunGuarded(TObject* sender, const std::function<void()>& action)
{
    try {
        action();
    } catch (...) {
        HandleException(sender);
    }
}

bool TApplication::PostMessage(TWinControl* control, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return control && PostMessage(control->Handle(), msg, wParam, lParam);
}

bool TApplication::PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!TWinControl::FindControl(window)) return false;
    TPostedMessage posted;
    posted.Window = window;
    posted.Message.Msg = msg;
    posted.Message.WParam = wParam;
    posted.Message.LParam = lParam;
    FPosted.push_back(posted);
    FBackend->MessagesPosted();
    return true;
}

int TApplication::DeliverPostedMessages()
{
    int handled = 0;
    // Only the messages queued now; those posted meanwhile wait for the next call.
    size_t count = FPosted.size();
    for (size_t i = 0; i < count && !FPosted.empty(); ++i) {
        TPostedMessage posted = FPosted.front();
        FPosted.pop_front();
        TWinControl* control = TWinControl::FindControl(posted.Window);
        if (!control) continue;
        RunGuarded(control, [&] { control->WndProc(posted.Message); });
        ++handled;
    }
    return handled;
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FMainForm) FMainForm = nullptr;
}
