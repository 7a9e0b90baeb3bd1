/*
 * Builds a read-only dialog in code and shows it for one name and value. The constructor reshapes
 * the panels and buttons inherited from the base dialog, then places two label and box pairs on
 * Panel3. ShowPropertyDialog fills the boxes before the modal call, which returns only after
 * closing.
 */
#include "program/app/PropertyDlg.h"

#include "program/sysinfo/SafePtr.h"

namespace {

TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                  int left, int top)
{
    auto* label = new TLabel(owner);
    label->SetName(name);
    label->SetParent(parent);
    label->SetCaption(caption);
    label->SetBounds(left, top, 40, 13);
    return label;
}

TEdit* MakeValueBox(TComponent* owner, TWinControl* parent, const char* name, int top)
{
    auto* edit = new TEdit(owner);
    edit->SetName(name);
    edit->SetParent(parent);
    edit->SetBounds(50, top, 401, 21);
    edit->SetReadOnly(true);
    edit->SetColor(clBtnFace);
    // Read-only, but the text can still be selected and copied; entering does not select it
    // all.
    edit->SetAutoSelect(false);
    return edit;
}

}  // namespace

TfrmPropertyDlg::TfrmPropertyDlg(TComponent* AOwner) : TfrmBaseDialog(AOwner)
{
    // Form resource, over the dialog base's.
    SetName("frmPropertyDlg");
    SetCaption("Property");
    SetClientWidth(460);
    SetClientHeight(102);
    // The panels fill the client height exactly: Panel3 takes 0 to 65 and Panel1 the 37 below it,
    // 102 in all. A change to one needs the others adjusted.
    Panel1->SetBounds(0, 65, 460, 37);
    Panel2->SetLeft(295);
    btnOK->SetVisible(false);
    btnCancel->SetCaption("Close");
    // Enter and Escape both close the dialog.
    btnCancel->SetDefault(true);
    // The hidden OK button must give up the default role, so that Enter goes to btnCancel.
    btnOK->SetDefault(false);
    btnCancel->SetCancel(true);
    Panel3->SetBounds(0, 0, 460, 65);

    Label1 = MakeLabel(this, Panel3, "Label1", "Name", 8, 14);
    Label2 = MakeLabel(this, Panel3, "Label2", "Value", 8, 42);
    edName = MakeValueBox(this, Panel3, "edName", 10);
    edValue = MakeValueBox(this, Panel3, "edValue", 38);
}

void ShowPropertyDialog(const AnsiString& name, const AnsiString& value)
{
    JTClassPtr<TfrmPropertyDlg> dialog(new TfrmPropertyDlg(Application));
    dialog->edName->SetText(name);
    dialog->edValue->SetText(value);
    dialog->ShowModal();
}
