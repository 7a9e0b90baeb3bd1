// The program's pictures: from the desktop's icon theme where it has them, else drawn by us
// (16 x 16), so that a machine without any icon theme still shows every image.
#pragma once

#include <QIcon>

#include "platform/ui/ImgList.h"

// The picture of an image-list entry: its name in the icon theme first, then the stock
// picture's theme names, then our drawing. Null for spNone without a name.
QIcon PictureIcon(const TImageEntry& entry);
// Always our own drawing (tests compare it, and it is the fallback).
QIcon DrawnPicture(TStockPicture stock);
// The picture at an index of an image list; null when there is no list or no such entry.
QIcon ImageListIcon(const TCustomImageList* images, int index);
