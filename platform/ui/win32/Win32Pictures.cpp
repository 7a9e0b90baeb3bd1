/*
 * Builds system image lists of 16 x 16 cells. The stock strip comes from the module's bitmap
 * resource, with an empty list as the fallback; a second function then copies stock cells as icons
 * into a new list, one cell per entry. Both hand the new list to the caller, who has to destroy
 * it.
 */
#include "platform/ui/win32/Win32Api.h"

#include "platform/ui/win32/Win32Pictures.h"

namespace {
constexpr int Size = 16;
constexpr UINT ListFlags = ILC_COLOR24 | ILC_MASK;

// An empty cell: a black picture under a mask that hides all of it (with comctl32 4.00's own
// calls: setting the image count came with 4.70).
void AddBlankCell(HIMAGELIST list)
{
    // One WORD per row and one bit per pixel: a set mask bit leaves its pixel transparent, so
    // 0xFFFF hides a whole row of 16.
    static const WORD hidden[Size] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    static const WORD black[Size] = {};
    HBITMAP mask = CreateBitmap(Size, Size, 1, 1, hidden);
    HBITMAP picture = CreateBitmap(Size, Size, 1, 1, black);
    ImageList_Add(list, picture, mask);
    // ImageList_Add copies the bits, so both bitmaps are still ours to delete.
    DeleteObject(picture);
    DeleteObject(mask);
}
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
        // An index past the last stock cell falls through to an empty cell; a null stock list
        // counts as 0 cells.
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
                AddBlankCell(list);
            }
        }
    }
    return list;
}
