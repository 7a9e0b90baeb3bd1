/*
 * Turns mouse points into a new width or height for the splitter's neighbour, which Start finds
 * and MoveTo resizes.
 */
#include "platform/ui/SplitterDrag.h"

#include <algorithm>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/PeerBackend.h"

bool TSplitterDrag::Horizontal(const TSplitter* splitter)
{
    return splitter->Align() == alLeft || splitter->Align() == alRight;
}

bool TSplitterDrag::Start(const TPeerBackend& backend, TSplitter* splitter, const TPoint& at)
{
    FSplitter = splitter;
    FTarget = backend.AdjoiningSibling(splitter);
    FStart = at;
    if (FTarget) FStartSize = Horizontal(splitter) ? FTarget->Width() : FTarget->Height();
    return FTarget != nullptr;
}

void TSplitterDrag::MoveTo(const TPoint& at)
{
    if (!FTarget) return;
    const bool horizontal = Horizontal(FSplitter);
    int d = horizontal ? at.x - FStart.x : at.y - FStart.y;
    // The neighbour lies on the far side here, so it grows as the mouse moves back: from 500 to
    // 470 gives 30, and a starting width of 200 becomes 230.
    if (FSplitter->Align() == alRight || FSplitter->Align() == alBottom) d = -d;
    const int size = std::max(FSplitter->MinSize(), FStartSize + d);
    if (horizontal)
        FTarget->SetWidth(size);
    else
        FTarget->SetHeight(size);
}
