// The toolbar dock, the toolbar, its buttons and separators.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/ImgList.h"

enum TDockPosition { dpTop, dpBottom, dpLeft, dpRight };
typedef unsigned TDockBoundLines;
constexpr TDockBoundLines blTop = 1;
constexpr TDockBoundLines blBottom = 2;
constexpr TDockBoundLines blLeft = 4;
constexpr TDockBoundLines blRight = 8;

// A dock along one edge of its form; it holds toolbars.
class TDock97 : public TWinControl {
public:
    explicit TDock97(TComponent* AOwner);
    TDockPosition Position() const { return FPosition; }
    void SetPosition(TDockPosition v);
    void SetBoundLines(TDockBoundLines v);

private:
    TDockPosition FPosition = dpTop;
    TDockBoundLines FBoundLines = 0;
};

// A toolbar; its buttons and separators are its child controls, ordered by their Left.
class TToolbar97 : public TWinControl {
public:
    explicit TToolbar97(TComponent* AOwner);
    int DockPos() const { return FDockPos; }
    int DockRow() const { return FDockRow; }

private:
    int FDockPos = 0;
    int FDockRow = 0;
};

// A button with a picture: an index into Images, or a stock picture when there is no list.
// Its Hint shows as a tool tip ("short|long": the part before the bar).
class TToolbarButton97 : public TControl {
public:
    explicit TToolbarButton97(TComponent* AOwner);
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* images);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);
    TStockPicture Glyph() const { return FGlyph; }
    void SetGlyph(TStockPicture v);
    // The tool tip: the hint before its "|".
    AnsiString ShortHint() const;

    // Fires OnClick when enabled.
    void Click() override;
    // Input entry point: a person clicks the button (guarded).
    void ClickByUser();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TCustomImageList* FImages = nullptr;
    int FImageIndex = -1;
    TStockPicture FGlyph = spNone;
};

class TToolbarSep97 : public TControl {
public:
    explicit TToolbarSep97(TComponent* AOwner);
};
