// Image lists: 16 x 16 pictures by index. An entry names a picture (a stock picture of the
// program, drawn by the backend from its icon theme or its own drawing) rather than holding
// pixels.
#pragma once

#include <vector>

#include "platform/ui/Component.h"

enum TStockPicture {
    spNone,
    spFolder,
    spFolderOpen,
    spProcess,   // an executable or process (gears)
    spModule,    // a library or module
    spDevice,    // a device or driver
    spMissing,   // a missing object (sad face)
    spSmile,     // a smiling face
    spProperty,  // a property (sheet of text)
    // pictures of handle types
    spHandleGeneric,
    spHandleFile,
    spHandleDirectory,
    spHandleDevice,
    spHandlePipe,
    spHandleSocket,
    spHandleEvent,
    spHandleMutex,
    spHandleSemaphore,
    spHandleTimer,
    spHandleThread,
    spHandleProcess,
    spHandleToken,
    spHandleKey,
    spHandleSection,
    spHandlePort,
    spHandleMemory,
    spHandleSignal,
    spHandleWatch,
    // toolbar and menu pictures
    spConnect,
    spKill,
    spRefresh,
    spAbout,
};
// How many stock pictures there are (spAbout stays the last one).
constexpr int StockPictureCount = spAbout + 1;

struct TImageEntry {
    TStockPicture Stock = spNone;
    // An optional name (an icon-theme name or a handle type name) that the backend may prefer
    // to the stock picture.
    AnsiString Name;
};

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}
    int Width() const { return FWidth; }
    void SetWidth(int v) { FWidth = v; }
    int Height() const { return FHeight; }
    void SetHeight(int v) { FHeight = v; }

    int Count() const { return static_cast<int>(FEntries.size()); }
    // The entry at that index; an index outside the list names no picture (spNone).
    TImageEntry Entry(int index) const;
    int Add(TStockPicture stock, const AnsiString& name = AnsiString());
    void Clear();

private:
    int FWidth = 16;
    int FHeight = 16;
    std::vector<TImageEntry> FEntries;
};

class TImageList : public TCustomImageList {
public:
    explicit TImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}
};
