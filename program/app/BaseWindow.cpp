/*
 * Adds screen centring and switches off automatic scrolling on top of TfrmBase's values.
 */
#include "program/app/BaseWindow.h"

TfrmBaseWindow::TfrmBaseWindow(TComponent* AOwner) : TfrmBase(AOwner)
{
    // Form resource.
    SetName("frmBaseWindow");
    SetCaption("frmBaseWindow");
    SetPosition(poScreenCenter);
    SetAutoScroll(false);
}
