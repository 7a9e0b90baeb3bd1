// Labels, edit boxes, memos, buttons and check boxes.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/ui/Controls.h"

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);

private:
    TAlignment FAlignment = taLeftJustify;
};

// A one-line edit box. Its selection (start, length) is part of its state; a person selects
// and copies its text even when it is read-only.
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);

    void SetText(const AnsiString& text) override;
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v);
    // When true, entering the box selects all of its text.
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool v) { FAutoSelect = v; }
    int MaxLength() const { return FMaxLength; }

    int SelStart() const { return FSelStart; }
    void SetSelStart(int start);
    int SelLength() const { return FSelLength; }
    void SetSelLength(int length);
    AnsiString SelText() const;
    void SelectAll();

    // Input entry point: the box receives the focus (AutoSelect applies).
    void Enter();

    TNotifyEvent OnChange;

private:
    void ClampSelection();
    bool FReadOnly = false;
    bool FAutoSelect = true;
    int FMaxLength = 0;
    int FSelStart = 0;
    int FSelLength = 0;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line edit box; its lines are a string list.
class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* AOwner);
    TStringList& Lines() { return FLines; }
    const TStringList& Lines() const { return FLines; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle v);

    TNotifyEvent OnChange;

private:
    TStringList FLines;
    bool FReadOnly = false;
    bool FWordWrap = true;
    TScrollStyle FScrollBars = ssNone;
};

// A push button. Click fires OnClick and, with a modal result, ends its modal form with it.
// Enter presses the form's default button, Escape its cancel button.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);
    bool Default() const { return FDefault; }
    void SetDefault(bool v);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool v) { FCancel = v; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult v) { FModalResult = v; }

    void Click() override;
    // Input entry point: a person presses the button (guarded; a disabled one does nothing).
    void ClickByUser();

private:
    bool FDefault = false;
    bool FCancel = false;
    TModalResult FModalResult = mrNone;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// A check box. Click toggles it; every change of Checked fires OnClick.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* AOwner);
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool checked);
    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState state);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v) { FAlignment = v; }

    void Click() override;
    // Input entry point: a person clicks the box (Click, guarded).
    void ClickByUser();

private:
    TCheckBoxState FState = cbUnchecked;
    TAlignment FAlignment = taRightJustify;
};
