// The base of the program's dialogs: an OK and a Cancel button in a bottom panel, and a client
// panel for the dialog's own controls.
#pragma once

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "program/app/BaseFrm.h"

class TfrmBaseDialog : public TfrmBase {
public:
    explicit TfrmBaseDialog(TComponent* AOwner);

    TPanel* Panel1;  // bottom: the buttons
    TPanel* Panel2;  // right part of Panel1
    TButton* btnOK;
    TButton* btnCancel;
    TPanel* Panel3;  // the rest: the dialog's own controls
};
