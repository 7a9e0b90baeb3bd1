#include "platform/ui/StdCtrls.h"

#include <algorithm>

#include "platform/ui/Forms.h"

// ---------------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner)
{
}

void TLabel::SetAlignment(TAlignment v)
{
    if (v == FAlignment) return;
    FAlignment = v;
    NotifyChanged(TUIChange::Options);
}

// ---------------------------------------------------------------------------------------------
// TEdit

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner)
{
    SetColor(clWindow);
    SetTabStop(true);
}

void TEdit::SetText(const AnsiString& text)
{
    AnsiString value = FMaxLength > 0 && static_cast<int>(text.size()) > FMaxLength
                           ? text.substr(0, static_cast<size_t>(FMaxLength))
                           : text;
    if (value == Text()) return;
    TWinControl::SetText(value);
    ClampSelection();
    if (OnChange) OnChange(this);
}

void TEdit::SetReadOnly(bool v)
{
    if (v == FReadOnly) return;
    FReadOnly = v;
    NotifyChanged(TUIChange::Options);
}

void TEdit::SetSelStart(int start)
{
    FSelStart = start;
    // A new start drops the selection, so callers set the start first and the length after it.
    FSelLength = 0;
    ClampSelection();
    NotifyChanged(TUIChange::Selection);
}

void TEdit::SetSelLength(int length)
{
    FSelLength = length;
    ClampSelection();
    NotifyChanged(TUIChange::Selection);
}

AnsiString TEdit::SelText() const
{
    // substr throws when the start lies past the end; ClampSelection rules that out.
    return Text().substr(static_cast<size_t>(FSelStart), static_cast<size_t>(FSelLength));
}

void TEdit::SelectAll()
{
    FSelStart = 0;
    FSelLength = static_cast<int>(Text().size());
    NotifyChanged(TUIChange::Selection);
}

void TEdit::Enter()
{
    Application->RunGuarded(this, [this] {
        SetFocus();
        if (FAutoSelect) SelectAll();
    });
}

void TEdit::ClampSelection()
{
    int size = static_cast<int>(Text().size());
    // The start goes first because the length's limit depends on it: in 10 bytes, start 8 and
    // length 5 become 8 and 2.
    FSelStart = std::max(0, std::min(FSelStart, size));
    FSelLength = std::max(0, std::min(FSelLength, size - FSelStart));
}

// ---------------------------------------------------------------------------------------------
// TMemo

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner)
{
    SetColor(clWindow);
    SetTabStop(true);
    FLines.OnChange = [this] {
        NotifyChanged(TUIChange::Text);
        if (OnChange) OnChange(this);
    };
}

void TMemo::SetReadOnly(bool v)
{
    if (v == FReadOnly) return;
    FReadOnly = v;
    NotifyChanged(TUIChange::Options);
}

void TMemo::SetWordWrap(bool v)
{
    if (v == FWordWrap) return;
    FWordWrap = v;
    NotifyChanged(TUIChange::Options);
}

void TMemo::SetScrollBars(TScrollStyle v)
{
    if (v == FScrollBars) return;
    FScrollBars = v;
    NotifyChanged(TUIChange::Options);
}

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
}

void TButton::SetDefault(bool v)
{
    if (v == FDefault) return;
    FDefault = v;
    NotifyChanged(TUIChange::Options);
}

void TButton::Click()
{
    if (FModalResult != mrNone)
        if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
    TWinControl::Click();
}

void TButton::ClickByUser()
{
    Application->RunGuarded(this, [this] {
        if (Enabled() && Visible()) Click();
    });
}

// ---------------------------------------------------------------------------------------------
// TCheckBox

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
}

void TCheckBox::SetChecked(bool checked)
{
    SetState(checked ? cbChecked : cbUnchecked);
}

void TCheckBox::SetState(TCheckBoxState state)
{
    if (state == FState) return;
    FState = state;
    NotifyChanged(TUIChange::Checked);
    TWinControl::Click();
}

void TCheckBox::Click()
{
    // A grayed box counts as not checked, so a click makes it checked.
    SetChecked(!Checked());
}

void TCheckBox::ClickByUser()
{
    Application->RunGuarded(this, [this] {
        if (Enabled()) Click();
    });
}
