// The peers of each kind of control (one file each), as MakePeer creates them.
#pragma once

#include <memory>

#include "platform/ui/qt/QtPeer.h"

class TCustomForm;
class TCustomTreeView;
class TCustomListView;
class TPageControl;
class TTabSheet;
class TToolbar97;

std::unique_ptr<TQtPeer> MakeFormPeer(TQtBackend& backend, TCustomForm* form);
std::unique_ptr<TQtPeer> MakeTreePeer(TQtBackend& backend, TCustomTreeView* tree);
std::unique_ptr<TQtPeer> MakeListPeer(TQtBackend& backend, TCustomListView* list);
std::unique_ptr<TQtPeer> MakePageControlPeer(TQtBackend& backend, TPageControl* pages);
std::unique_ptr<TQtPeer> MakeTabSheetPeer(TQtBackend& backend, TTabSheet* sheet);
std::unique_ptr<TQtPeer> MakeToolbarPeer(TQtBackend& backend, TToolbar97* toolbar);
// Labels, edits, memos, buttons, check boxes, panels, docks, the status bar and splitter.
std::unique_ptr<TQtPeer> MakeStandardPeer(TQtBackend& backend, TControl* control);

// The toolbar's peer redraws its buttons when one of them changes.
void ToolbarButtonChanged(TQtPeer* toolbarPeer, TControl* button, TUIChange what);
// A form's peer rebuilds its menu bar.
void RebuildFormMenu(TQtPeer* formPeer);
