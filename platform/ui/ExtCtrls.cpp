#include "platform/ui/ExtCtrls.h"

#include "platform/ui/Forms.h"

// ---------------------------------------------------------------------------------------------
// TPanel

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner)
{
}

void TPanel::SetBevelOuter(TPanelBevel v)
{
    if (v == FBevelOuter) return;
    FBevelOuter = v;
    NotifyChanged(TUIChange::Options);
}

void TPanel::SetBevelInner(TPanelBevel v)
{
    if (v == FBevelInner) return;
    FBevelInner = v;
    NotifyChanged(TUIChange::Options);
}

void TPanel::SetBevelWidth(int v)
{
    if (v == FBevelWidth) return;
    FBevelWidth = v;
    NotifyChanged(TUIChange::Options);
}

void TPanel::SetBorderWidth(int v)
{
    if (v == FBorderWidth) return;
    FBorderWidth = v;
    NotifyChanged(TUIChange::Options);
}

void TPanel::SetAlignment(TAlignment v)
{
    if (v == FAlignment) return;
    FAlignment = v;
    NotifyChanged(TUIChange::Options);
}

// ---------------------------------------------------------------------------------------------
// TSplitter

TSplitter::TSplitter(TComponent* AOwner) : TControl(AOwner)
{
    SetAlign(alLeft);
    SetCursor(crHSplit);
}

// ---------------------------------------------------------------------------------------------
// TStatusBar

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner)
{
    SetAlign(alBottom);
}

void TStatusBar::SetSimplePanel(bool v)
{
    if (v == FSimplePanel) return;
    FSimplePanel = v;
    NotifyChanged(TUIChange::Options);
}

void TStatusBar::SetSimpleText(const AnsiString& text)
{
    if (text == FSimpleText) return;
    FSimpleText = text;
    NotifyChanged(TUIChange::Text);
}

// The notification goes out before the caller has filled the panel, so PanelsChanged must follow
// once its values are set. The reference points into a vector: a later AddPanel or ClearPanels can
// invalidate it.
TStatusPanel& TStatusBar::AddPanel()
{
    FPanels.emplace_back();
    NotifyChanged(TUIChange::Items);
    return FPanels.back();
}

void TStatusBar::ClearPanels()
{
    if (FPanels.empty()) return;
    FPanels.clear();
    NotifyChanged(TUIChange::Items);
}

// ---------------------------------------------------------------------------------------------
// TTimer

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner)
{
}

TTimer::~TTimer()
{
    if (FRunning && Application) Application->Backend().StopTimer(this);
    FRunning = false;
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == FEnabled) return;
    FEnabled = enabled;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned interval)
{
    if (interval == FInterval) return;
    FInterval = interval;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler)
{
    // There is no check for an unchanged handler, so assigning the same one again also restarts
    // the interval.
    FOnTimer = std::move(handler);
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    if (!Application) return;
    if (FRunning) {
        Application->Backend().StopTimer(this);
        FRunning = false;
    }
    // A timer with interval 0 never runs.
    if (FEnabled && FInterval != 0 && FOnTimer) {
        FRunning = true;
        Application->Backend().StartTimer(this, FInterval);
    }
}

void TTimer::Fire()
{
    if (!FRunning || !Application) return;
    Application->RunGuarded(this, [this] { Timer(); });
}

void TTimer::Timer()
{
    if (FOnTimer) {
        // A copy: the handler may replace the event or destroy the timer's owner.
        TNotifyEvent handler = FOnTimer;
        handler(this);
    }
}
