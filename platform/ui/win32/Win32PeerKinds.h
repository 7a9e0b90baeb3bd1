// The peers of each kind of control (one file each), as MakePeer creates them.
#pragma once

#include <memory>

#include "platform/ui/win32/Win32Peer.h"

class TCustomForm;
class TCustomTreeView;
class TCustomListView;
class TPageControl;
class TTabSheet;
class TToolbar97;

std::unique_ptr<TWin32Peer> MakeFormPeer(TWin32Backend& backend, TCustomForm* form);
std::unique_ptr<TWin32Peer> MakeTreePeer(TWin32Backend& backend, TCustomTreeView* tree);
std::unique_ptr<TWin32Peer> MakeListPeer(TWin32Backend& backend, TCustomListView* list);
std::unique_ptr<TWin32Peer> MakePageControlPeer(TWin32Backend& backend, TPageControl* pages);
std::unique_ptr<TWin32Peer> MakeTabSheetPeer(TWin32Backend& backend, TTabSheet* sheet);
std::unique_ptr<TWin32Peer> MakeToolbarPeer(TWin32Backend& backend, TToolbar97* toolbar);
// Labels, edits, memos, buttons, check boxes, panels, docks, the status bar and splitter.
std::unique_ptr<TWin32Peer> MakeStandardPeer(TWin32Backend& backend, TControl* control);

// The toolbar's peer redraws its buttons when one of them changes.
void ToolbarButtonChanged(TWin32Peer* toolbarPeer, TControl* button, TUIChange what);
// A form's peer rebuilds its menu bar.
void RebuildFormMenu(TWin32Peer* formPeer);
// The size a toolbar's buttons take (the dock places it by row and position).
SIZE ToolbarExtent(TWin32Peer* toolbarPeer);
