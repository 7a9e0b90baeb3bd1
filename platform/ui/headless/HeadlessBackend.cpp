#include "platform/ui/headless/HeadlessBackend.h"

#include <algorithm>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

THeadlessBackend::THeadlessBackend()
{
    InstalledFonts.Add("Sans Serif");
    Application->SetBackend(this);
}

THeadlessBackend::~THeadlessBackend()
{
    if (Application && &Application->Backend() == this) Application->SetBackend(nullptr);
}

void THeadlessBackend::AdvanceClock(uint64_t milliseconds)
{
    const uint64_t target = FNow + milliseconds;
    for (;;) {
        auto due = std::min_element(FTimers.begin(), FTimers.end(),
                                    [](const TRunningTimer& a, const TRunningTimer& b) {
                                        return a.Due != b.Due ? a.Due < b.Due : a.Order < b.Order;
                                    });
        if (due == FTimers.end() || due->Due > target) break;
        FNow = due->Due;
        TTimer* timer = due->Timer;
        // The next interval starts now; the handler may stop or restart the timer.
        due->Due = FNow + due->Interval;
        due->Order = FStartCounter++;
        timer->Fire();
    }
    FNow = target;
}

int THeadlessBackend::PumpMessages()
{
    int handled = 0;
    // A handler that posts again forever must not hang a test.
    for (int round = 0; round < 10000 && Application->PostedMessageCount() > 0; ++round)
        handled += Application->DeliverPostedMessages();
    return handled;
}

int64_t THeadlessBackend::TimeLeft(const TTimer* timer) const
{
    for (const TRunningTimer& t : FTimers)
        if (t.Timer == timer) return static_cast<int64_t>(t.Due - FNow);
    return -1;
}

int THeadlessBackend::ChangeCount(const TComponent* component, TUIChange what) const
{
    return static_cast<int>(std::count_if(
        Changes.begin(), Changes.end(),
        [&](const TReportedChange& c) { return c.Component == component && c.What == what; }));
}

void THeadlessBackend::Changed(TComponent* component, TUIChange what, const TUIChangeDetail& detail)
{
    Changes.push_back(TReportedChange{component, what, detail});
}

void THeadlessBackend::Destroying(TComponent* component)
{
    // Nothing keeps a peer here; forget what the component was told so that a new component
    // at the same address starts with a clean record.
    Changes.erase(
        std::remove_if(Changes.begin(), Changes.end(),
                       [&](const TReportedChange& c) { return c.Component == component; }),
        Changes.end());
    ModalForms.erase(std::remove(ModalForms.begin(), ModalForms.end(), component),
                     ModalForms.end());
    Popups.erase(std::remove_if(Popups.begin(), Popups.end(),
                                [&](const TShownPopup& p) {
                                    return static_cast<const void*>(p.Menu) == component;
                                }),
                 Popups.end());
}

void THeadlessBackend::RunMessageLoop()
{
    // Nothing arrives from outside: the loop runs what was posted and returns when it is idle
    // or told to quit.
    FQuit = false;
    while (!FQuit && PumpMessages() > 0) {
    }
}

void THeadlessBackend::StartTimer(TTimer* timer, unsigned interval)
{
    StopTimer(timer);
    FTimers.push_back(TRunningTimer{timer, interval, FNow + interval, FStartCounter++});
}

void THeadlessBackend::StopTimer(TTimer* timer)
{
    FTimers.erase(std::remove_if(FTimers.begin(), FTimers.end(),
                                 [&](const TRunningTimer& t) { return t.Timer == timer; }),
                  FTimers.end());
}

int THeadlessBackend::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags)
{
    int answer;
    if (!MessageBoxAnswers.empty()) {
        answer = MessageBoxAnswers.front();
        MessageBoxAnswers.pop_front();
    } else {
        switch (flags & MB_TYPEMASK) {
            case MB_OK:
                answer = IDOK;
                break;
            case MB_YESNO:
                answer = IDNO;
                break;
            case MB_ABORTRETRYIGNORE:
                answer = IDABORT;
                break;
            default:
                answer = IDCANCEL;
                break;
        }
    }
    MessageBoxes.push_back(TShownMessageBox{text, caption, flags, answer});
    return answer;
}

void THeadlessBackend::ShowModal(TCustomForm* form)
{
    ModalForms.push_back(form);
    ModalCaptions.push_back(form->Caption());
    if (ModalActions.empty()) return;
    TModalAction action = ModalActions.front();
    ModalActions.pop_front();
    // As inside a modal loop: an error of the action is shown, the dialog stays modal.
    Application->RunGuarded(form, [&] { action(*form); });
}

void THeadlessBackend::PopupMenu(TPopupMenu* menu, int x, int y)
{
    Popups.push_back(TShownPopup{menu, x, y});
}
