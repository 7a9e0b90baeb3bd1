// Panels, the splitter, the status bar and the timer.
#pragma once

#include <vector>

#include "platform/ui/Controls.h"

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };
enum TBevelCut { bvcNone = 0 };

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel v);
    TPanelBevel BevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel v);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int v);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);

private:
    TPanelBevel FBevelOuter = bvRaised;
    TPanelBevel FBevelInner = bvNone;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TAlignment FAlignment = taCenter;
};

// Resizes the control that it is aligned against (the backend drags it).
class TSplitter : public TControl {
public:
    explicit TSplitter(TComponent* AOwner);
    int MinSize() const { return FMinSize; }

private:
    int FMinSize = 30;
};

constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;

class TStatusPanel {
public:
    AnsiString Text;
    int Width = 50;
    TAlignment Alignment = taLeftJustify;
};

class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* AOwner);
    bool SimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool v);
    const AnsiString& SimpleText() const { return FSimpleText; }
    void SetSimpleText(const AnsiString& text);
    int PanelCount() const { return static_cast<int>(FPanels.size()); }
    TStatusPanel& Panels(int index) { return FPanels.at(static_cast<size_t>(index)); }
    TStatusPanel& AddPanel();
    void ClearPanels();
    // Tells the backend that a panel's values changed.
    void PanelsChanged() { NotifyChanged(TUIChange::Items); }

private:
    bool FSimplePanel = false;
    AnsiString FSimpleText;
    std::vector<TStatusPanel> FPanels;
};

// A repeating timer: runs while Enabled, Interval is not 0 and OnTimer is assigned. Every
// change of those starts the full interval anew; disabling stops it.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned interval);
    TNotifyEvent OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent handler);
    // True while the backend counts its interval.
    bool Running() const { return FRunning; }

    // Entry point of the backend: the interval has run out (guarded; does nothing when the
    // timer is not running).
    void Fire();

protected:
    // Fires OnTimer.
    virtual void Timer();

private:
    void UpdateTimer();

    bool FEnabled = true;
    unsigned FInterval = 1000;
    TNotifyEvent FOnTimer;
    bool FRunning = false;
};
