// Where aligned controls go inside their parent's client area: the top-aligned ones take
// strips from the top, then the bottom, left and right ones, and the client-aligned ones share
// what is left; unaligned ones keep their own bounds. Hidden controls take no room.
#pragma once

#include <vector>

#include "platform/ui/UITypes.h"

struct TAlignRequest {
    TAlign Align = alNone;
    TRect Bounds;  // the control's own position and size
    bool Visible = true;
};

// One rectangle per request, in the requests' order.
std::vector<TRect> AlignRects(const TRect& client, const std::vector<TAlignRequest>& requests);
