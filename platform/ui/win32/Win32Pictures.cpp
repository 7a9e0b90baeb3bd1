#include "platform/ui/win32/Win32Api.h"

#include "platform/ui/win32/Win32Pictures.h"

namespace {
constexpr int Size = 16;
constexpr UINT ListFlags = ILC_COLOR24 | ILC_MASK;
}  // namespace

HIMAGELIST LoadStockPictures(HINSTANCE instance)
{
    HIMAGELIST stock = ImageList_LoadImageA(instance, StockPicturesResource, Size, 0,
                                            StockPicturesMask, IMAGE_BITMAP, LR_CREATEDIBSECTION);
    if (!stock) stock = ImageList_Create(Size, Size, ListFlags, 0, 1);
    return stock;
}

HIMAGELIST MakeImageList(HIMAGELIST stock, const TCustomImageList& images)
{
    HIMAGELIST list = ImageList_Create(Size, Size, ListFlags, images.Count(), 4);
    const int stockCount = stock ? ImageList_GetImageCount(stock) : 0;
    for (int i = 0; i < images.Count(); ++i) {
        const int picture = images.Entry(i).Stock;
        HICON icon = nullptr;
        if (picture != spNone && picture < stockCount)
            icon = ImageList_GetIcon(stock, picture, ILD_NORMAL);
        if (icon) {
            ImageList_AddIcon(list, icon);
            DestroyIcon(icon);
        } else {
            // An empty cell keeps the indexes of the entries after it.
            HICON blank = ImageList_GetIcon(stock, spNone, ILD_NORMAL);
            if (blank) {
                ImageList_AddIcon(list, blank);
                DestroyIcon(blank);
            } else {
                ImageList_SetImageCount(list, static_cast<UINT>(i + 1));
            }
        }
    }
    return list;
}
