// The program's pictures as system image lists. The exe carries every stock picture as one
// bitmap resource, a strip of 16 x 16 cells in the order of TStockPicture, made at build time
// from the same drawings that the Qt backend shows; magenta marks the transparent pixels.
#pragma once

#include "platform/ui/ImgList.h"
#include "platform/ui/win32/Win32Api.h"

// The resource name of the strip.
constexpr const char* StockPicturesResource = "VANTOREL_PICTURES";
constexpr COLORREF StockPicturesMask = RGB(255, 0, 255);

// Every stock picture, at the index of its TStockPicture; an empty list (but a list) when the
// module carries no strip.
HIMAGELIST LoadStockPictures(HINSTANCE instance);
// A list with the image list's entries, in its order; an entry without a picture stays empty.
HIMAGELIST MakeImageList(HIMAGELIST stock, const TCustomImageList& images);
