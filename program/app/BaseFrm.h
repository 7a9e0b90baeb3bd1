// The root of every form of the program: its design values and the font rule.
#pragma once

#include "platform/ui/Forms.h"

class TfrmBase : public TForm {
public:
    explicit TfrmBase(TComponent* AOwner);

    // Whether the form prefers "Tahoma" to its design font; no form of the program says no.
    virtual bool UseTahomaFont() const { return true; }

protected:
    // The font rule runs once every class's resource has been applied, which is when loading
    // ends.
    void Loaded() override;

private:
    void ApplyFontRule();
};
