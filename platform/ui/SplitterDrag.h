// A splitter being dragged with the mouse: the sibling that the layout placed against it takes
// the size the mouse gives it, never less than the splitter's minimum. Both backends feed it
// screen points of their toolkit's mouse.
#pragma once

#include "platform/ui/UITypes.h"

class TControl;
class TPeerBackend;
class TSplitter;

class TSplitterDrag {
public:
    // Whether the splitter moves left and right (it is aligned to a side), not up and down.
    static bool Horizontal(const TSplitter* splitter);

    // A press at the screen point: false when the splitter has no neighbour to resize.
    bool Start(const TPeerBackend& backend, TSplitter* splitter, const TPoint& at);
    // The mouse moved to the screen point while the drag goes on.
    void MoveTo(const TPoint& at);
    void End() { FTarget = nullptr; }
    bool Dragging() const { return FTarget != nullptr; }

private:
    TSplitter* FSplitter = nullptr;
    TControl* FTarget = nullptr;
    TPoint FStart;
    int FStartSize = 0;
};
