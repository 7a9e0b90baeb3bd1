// Forms and the application object: captions, modal results, the message loop, message boxes,
// the standard exception display and posted messages.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>

#include "platform/ui/Controls.h"

class TMainMenu;
class TButton;

enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A form is a top-level window: it is loading from its construction until EndLoading (which
// CreateForm, Show and ShowModal call when nobody has).
class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    // Client size and position; the border adds nothing in this model.
    int ClientWidth() const override { return Width(); }
    int ClientHeight() const override { return Height(); }
    void SetClientWidth(int v) override { SetWidth(v); }
    void SetClientHeight(int v) override { SetHeight(v); }

    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition v);
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState v);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle v);
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool v) { FKeyPreview = v; }
    void SetAutoScroll(bool v) { FAutoScroll = v; }
    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* menu);
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* control);

    // Shows the form (not modal); the first time, OnShow fires.
    void Show();
    // Shows the form modally and returns its modal result (mrCancel when it was just closed).
    virtual int ShowModal();
    bool Modal() const { return FModal; }
    TModalResult ModalResult() const { return FModalResult; }
    // A non-zero result ends the modal loop.
    void SetModalResult(TModalResult result);
    // Closes the form: OnCloseQuery may refuse; a modal form ends with mrCancel; the main form
    // ends the application's message loop; any other form hides.
    void Close();

    // A key pressed on the form (or on a control of it, after KeyPreview): the main menu's
    // short-cuts, then Enter for the default button and Escape for the cancel button. Returns
    // true when it took the key.
    virtual bool IsShortCut(WORD key, TShiftState shift);

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    void SetVisible(bool visible) override;

protected:
    virtual void DoShow();
    virtual void DoHide();
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TWinControl;
    TPosition FPosition = poDesigned;
    TWindowState FWindowState = wsNormal;
    TFormBorderStyle FBorderStyle = bsSizeable;
    bool FKeyPreview = false;
    bool FAutoScroll = true;
    TMainMenu* FMenu = nullptr;
    TWinControl* FActiveControl = nullptr;
    bool FModal = false;
    TModalResult FModalResult = mrNone;
};

class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

// The program's one application object: title, main form, the message loop, message boxes,
// the exception display and the posted-message queue. It owns the forms created through it.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Installs the backend of this run (not owned); null puts back the one that does nothing.
    void SetBackend(TUIBackend* backend);
    TUIBackend& Backend() const { return *FBackend; }

    void SetTitle(const AnsiString& title) { FTitle = title; }
    TCustomForm* MainForm() const { return FMainForm; }
    bool Terminated() const { return FTerminated; }

    void Initialize() {}
    // Creates a form owned by the application, ends its loading, stores it in ref; the first
    // form created becomes the main form.
    template <class TFormClass>
    void CreateForm(TFormClass*& ref)
    {
        ref = new TFormClass(this);
        AddForm(ref);
    }
    // Shows the main form and runs the message loop until the main form closes. The program
    // ends there: its entry then destroys the forms (DestroyComponents), so that they go
    // before the rest of the program's static state.
    void Run();
    // Ends the message loop.
    void Terminate();
    void ProcessMessages();

    // A modal message box through the backend; returns the pressed button's id.
    int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags = MB_OK);
    // The standard exception display: the exception's text, the title as caption, error icon.
    void ShowException(const Exception& E);
    // Called inside a catch block for an exception that escaped an event handler inside the
    // loop: OnException when assigned, else the standard display. Never throws.
    void HandleException(TObject* Sender);
    TExceptionEvent OnException;

    // Runs an input action as the message loop would: an escaping exception is handed to
    // HandleException instead of passing on.
    void RunGuarded(TObject* sender, const std::function<void()>& action);

    // Queues a message for the control; it is handled later, in posting order, by the
    // control's WndProc, unless the control has gone by then.
    bool PostMessage(TWinControl* control, UINT msg, WPARAM wParam, LPARAM lParam);
    bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    // Handles the messages that were queued when it was called (guarded); returns how many
    // it handled. The backend calls it from its loop.
    int DeliverPostedMessages();
    int PostedMessageCount() const { return static_cast<int>(FPosted.size()); }

private:
    struct TPostedMessage {
        HWND Window;
        TMessage Message;
    };
    void AddForm(TCustomForm* form);

    std::unique_ptr<TUIBackend> FNullBackend;
    TUIBackend* FBackend = nullptr;
    AnsiString FTitle;
    TCustomForm* FMainForm = nullptr;
    bool FTerminated = false;
    std::deque<TPostedMessage> FPosted;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
};

// The program's one application object.
extern TApplication* Application;

// The form that holds the control (itself when it is a form), or null.
TCustomForm* GetParentForm(const TControl* control);
