// The small value types that the window classes share: points, rectangles, colours, alignment,
// shift state, mouse buttons and the plain notification event.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/WinUser.h"

class TObject;

struct TPoint {
    int x = 0;
    int y = 0;
    TPoint() = default;
    TPoint(int ax, int ay) : x(ax), y(ay) {}
    bool operator==(const TPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const TPoint& o) const { return !(*this == o); }
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    TRect() = default;
    TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

// 0x00BBGGRR, or a negative system colour (drawn from the platform's palette).
typedef int32_t TColor;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clScrollBar = int32_t(0x80000000);
constexpr TColor clWindow = int32_t(0x80000005);
constexpr TColor clWindowText = int32_t(0x80000008);
constexpr TColor clBtnFace = int32_t(0x8000000F);
constexpr TColor clBtnText = int32_t(0x80000012);
constexpr TColor clHighlight = int32_t(0x8000000D);

// A font's character set: ANSI_CHARSET, DEFAULT_CHARSET ... (WinUser.h).
typedef unsigned char TFontCharset;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Text alignment of columns, panels and labels.
enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// Keyboard and mouse state that accompanies an input event (a set of flags).
typedef unsigned TShiftState;
constexpr TShiftState ssShift = 0x01;
constexpr TShiftState ssAlt = 0x02;
constexpr TShiftState ssCtrl = 0x04;
constexpr TShiftState ssLeft = 0x08;
constexpr TShiftState ssRight = 0x10;
constexpr TShiftState ssMiddle = 0x20;
constexpr TShiftState ssDouble = 0x40;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

typedef int TModalResult;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;
constexpr TModalResult mrAbort = IDABORT;
constexpr TModalResult mrRetry = IDRETRY;
constexpr TModalResult mrIgnore = IDIGNORE;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;

// Event types are method pointers: a bound callable (a lambda capturing the object, or
// std::bind of a member function). An empty one is an unassigned event.
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
