// The records of the tree control's notifications: the header every notification starts with,
// and the item record of the label edit's end. Only the files that read or fill them include
// this; the system's headers, where they came first, define the same records themselves.
#pragma once

#include "platform/ui/WinUser.h"

#ifndef WM_NOTIFY
struct tagNMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
#endif

#ifndef TVN_FIRST
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;

struct tagTVITEMA {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};

struct tagTVDISPINFOA {
    NMHDR hdr;
    TVITEMA item;
};

constexpr UINT TVN_FIRST = 0U - 400U;
constexpr UINT TVN_BEGINLABELEDITA = TVN_FIRST - 10;  // -410
constexpr UINT TVN_ENDLABELEDITA = TVN_FIRST - 11;    // -411
#endif
