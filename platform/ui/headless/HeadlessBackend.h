// The backend with no window. Tests drive it: they own its clock (AdvanceClock fires the due
// timers in order of their due time), pump the posted messages, script the answers of message
// boxes and modal forms, and read back what was shown and which changes were reported.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/ui/Backend.h"
#include "platform/rtl/Classes.h"

class THeadlessBackend : public TUIBackend {
public:
    struct TShownMessageBox {
        AnsiString Text;
        AnsiString Caption;
        UINT Flags;
        int Answer;
    };
    struct TReportedChange {
        TComponent* Component;
        TUIChange What;
        TUIChangeDetail Detail;
    };
    struct TShownPopup {
        TPopupMenu* Menu;
        int X;
        int Y;
    };
    // What a modal form does while it is shown: act on it, then set its ModalResult (or
    // close it). When it leaves the result at mrNone the form ends with mrCancel.
    using TModalAction = std::function<void(TCustomForm& form)>;

    // Installs itself as the application's backend; the destructor uninstalls it.
    THeadlessBackend();
    ~THeadlessBackend() override;

    // The clock, in milliseconds since the backend was made.
    uint64_t Now() const { return FNow; }
    // Moves the clock on: every timer that falls due on the way fires, in order of its due
    // time (timers due at the same time in the order their intervals began).
    void AdvanceClock(uint64_t milliseconds);
    // Handles posted messages (also those posted meanwhile) until the queue is empty; returns
    // how many ran.
    int PumpMessages();
    // Timers running now, and the time left on one (-1 when it is not running).
    int RunningTimerCount() const { return static_cast<int>(FTimers.size()); }
    int64_t TimeLeft(const TTimer* timer) const;

    // Answers for the next message boxes, in order. With none left a box gets its safe answer:
    // IDOK for MB_OK, IDNO for MB_YESNO, IDCANCEL for the others with a Cancel button, IDABORT
    // for MB_ABORTRETRYIGNORE.
    std::deque<int> MessageBoxAnswers;
    std::vector<TShownMessageBox> MessageBoxes;

    // Actions for the next modal forms, in order; with none left a form ends with mrCancel.
    std::deque<TModalAction> ModalActions;
    std::vector<TCustomForm*> ModalForms;
    // Captions of the modal forms shown (the forms themselves are usually gone afterwards).
    std::vector<AnsiString> ModalCaptions;

    std::vector<TShownPopup> Popups;
    std::vector<TReportedChange> Changes;
    // How many changes of that kind were reported for the component.
    int ChangeCount(const TComponent* component, TUIChange what) const;
    std::vector<TCursor> Cursors;
    // The names ListFonts reports.
    TStringList InstalledFonts;

    // TUIBackend
    void Changed(TComponent* component, TUIChange what, const TUIChangeDetail& detail) override;
    void Destroying(TComponent* component) override;
    void RunMessageLoop() override;
    void QuitMessageLoop() override { FQuit = true; }
    void ProcessMessages() override { PumpMessages(); }
    void MessagesPosted() override {}
    void StartTimer(TTimer* timer, unsigned interval) override;
    void StopTimer(TTimer* timer) override;
    uint64_t Milliseconds() override { return FNow; }
    int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags) override;
    void ShowModal(TCustomForm* form) override;
    void PopupMenu(TPopupMenu* menu, int x, int y) override;
    void SetCursor(TCursor cursor) override { Cursors.push_back(cursor); }
    void ListFonts(TStringList& fonts) override { fonts = InstalledFonts; }

private:
    struct TRunningTimer {
        TTimer* Timer;
        unsigned Interval;
        uint64_t Due;
        uint64_t Order;
    };
    uint64_t FNow = 0;
    uint64_t FStartCounter = 0;
    std::vector<TRunningTimer> FTimers;
    bool FQuit = false;
};
