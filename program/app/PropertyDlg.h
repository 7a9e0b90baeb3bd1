// The small dialog that shows one name and its value in full, with text that can be selected
// and copied.
#pragma once

#include "platform/ui/StdCtrls.h"
#include "program/app/BaseDialog.h"

class TfrmPropertyDlg : public TfrmBaseDialog {
public:
    explicit TfrmPropertyDlg(TComponent* AOwner);

    TLabel* Label1;  // "Name"
    TLabel* Label2;  // "Value"
    TEdit* edName;
    TEdit* edValue;
};

// Shows the dialog modally with the name and value; returns when it is closed.
void ShowPropertyDialog(const AnsiString& name, const AnsiString& value);
