// The base of the program's top-level windows.
#pragma once

#include "program/app/BaseFrm.h"

class TfrmBaseWindow : public TfrmBase {
public:
    explicit TfrmBaseWindow(TComponent* AOwner);
};
