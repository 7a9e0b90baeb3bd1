#include "program/app/BaseFrm.h"

namespace {

const char* const TahomaFont = "Tahoma";

bool FontInstalled(const AnsiString& name)
{
    return Screen->Fonts().IndexOf(name) >= 0;
}

}  // namespace

TfrmBase::TfrmBase(TComponent* AOwner) : TForm(AOwner)
{
    // Form resource.
    SetName("frmBase");
    SetCaption("frmBase");
    SetClientWidth(696);
    SetClientHeight(480);
    SetColor(clBtnFace);
    Font().SetName("MS Sans Serif");
    Font().SetHeight(-11);
    Font().SetCharset(RUSSIAN_CHARSET);
}

void TfrmBase::Loaded()
{
    TForm::Loaded();
    ApplyFontRule();
}

void TfrmBase::ApplyFontRule()
{
    if (UseTahomaFont() && FontInstalled(TahomaFont)) {
        Font().SetName(TahomaFont);
        return;
    }
    // Where the design font is not installed either, the platform's own user-interface font
    // draws the texts instead of whatever the backend would substitute.
    if (!FontInstalled(Font().Name())) Font().SetName(Screen->DefaultFontName());
}
