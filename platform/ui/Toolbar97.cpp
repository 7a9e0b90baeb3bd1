#include "platform/ui/Toolbar97.h"

#include "platform/ui/Forms.h"

TDock97::TDock97(TComponent* AOwner) : TWinControl(AOwner)
{
    SetAlign(alTop);
}

void TDock97::SetPosition(TDockPosition v)
{
    if (v == FPosition) return;
    FPosition = v;
    NotifyChanged(TUIChange::Options);
}

void TDock97::SetBoundLines(TDockBoundLines v)
{
    if (v == FBoundLines) return;
    FBoundLines = v;
    NotifyChanged(TUIChange::Options);
}

TToolbar97::TToolbar97(TComponent* AOwner) : TWinControl(AOwner)
{
}

TToolbarButton97::TToolbarButton97(TComponent* AOwner) : TControl(AOwner)
{
    SetBounds(0, 0, 23, 22);
    SetShowHint(true);
}

void TToolbarButton97::SetImages(TCustomImageList* images)
{
    if (images == FImages) return;
    if (FImages) RemoveFreeNotification(FImages);
    FImages = images;
    if (images) FreeNotification(images);
    NotifyChanged(TUIChange::Picture);
}

void TToolbarButton97::SetImageIndex(int v)
{
    if (v == FImageIndex) return;
    FImageIndex = v;
    NotifyChanged(TUIChange::Picture);
}

void TToolbarButton97::SetGlyph(TStockPicture v)
{
    if (v == FGlyph) return;
    FGlyph = v;
    NotifyChanged(TUIChange::Picture);
}

AnsiString TToolbarButton97::ShortHint() const
{
    const AnsiString& hint = Hint();
    size_t bar = hint.find('|');
    // "Save|Saves the file" gives "Save"; a hint that starts with the bar gives an empty tip.
    return bar == AnsiString::npos ? hint : hint.substr(0, bar);
}

void TToolbarButton97::Click()
{
    if (Enabled()) TControl::Click();
}

void TToolbarButton97::ClickByUser()
{
    Application->RunGuarded(this, [this] {
        if (Visible()) Click();
    });
}

void TToolbarButton97::Notification(TComponent* AComponent, TOperation Operation)
{
    TControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

TToolbarSep97::TToolbarSep97(TComponent* AOwner) : TControl(AOwner)
{
    SetBounds(0, 0, 6, 22);
}
