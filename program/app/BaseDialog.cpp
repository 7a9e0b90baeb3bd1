#include "program/app/BaseDialog.h"

namespace {

TPanel* MakePanel(TComponent* owner, TWinControl* parent, const char* name, TAlign align)
{
    auto* panel = new TPanel(owner);
    panel->SetName(name);
    panel->SetParent(parent);
    panel->SetAlign(align);
    panel->SetBevelOuter(bvNone);
    panel->SetCaption("");
    return panel;
}

TButton* MakeButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                    int left, TModalResult result)
{
    auto* button = new TButton(owner);
    button->SetName(name);
    button->SetParent(parent);
    button->SetCaption(caption);
    button->SetBounds(left, 4, 75, 25);
    button->SetModalResult(result);
    return button;
}

}  // namespace

TfrmBaseDialog::TfrmBaseDialog(TComponent* AOwner) : TfrmBase(AOwner)
{
    // Form resource.
    SetName("frmBaseDialog");
    SetCaption("frmBaseDialog");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(512);
    SetClientHeight(308);

    Panel1 = MakePanel(this, this, "Panel1", alBottom);
    Panel1->SetHeight(37);
    Panel2 = MakePanel(this, Panel1, "Panel2", alRight);
    Panel2->SetWidth(165);
    // Panel2 is 165 wide: OK covers 3 to 78 and Cancel 83 to 158, which leaves a gap of 5 between
    // them and 7 at the right.
    btnOK = MakeButton(this, Panel2, "btnOK", "OK", 3, mrOk);
    btnOK->SetDefault(true);
    btnCancel = MakeButton(this, Panel2, "btnCancel", "Cancel", 83, mrCancel);
    btnCancel->SetCancel(true);
    Panel3 = MakePanel(this, this, "Panel3", alClient);
    Panel3->SetBorderWidth(6);
}
