// The pictures of the tree's image list, which the explorer's lists share too: each image
// index has a name, and the list is filled from the same table, so the two always agree.
#pragma once

#include "platform/ui/ImgList.h"

enum TTreeImage : int {
    tiFolder,      // a branch (Processes, Drivers, Used DLLs, Kernel) when not selected
    tiFolderOpen,  // a branch when selected
    tiProcess,
    tiModule,  // a module or shared library
    tiDriver,
    tiMissing,  // a module without a name, a parent process that has gone
    tiSmile,
    tiProperty,  // a row of the general information and environment lists
    tiCount,
    // Past the end of the list: the row shows no picture.
    tiNone = 100,
};

// The stock picture at each index of the tree's image list, in order.
constexpr TStockPicture TreeImagePictures[tiCount] = {
    spFolder, spFolderOpen, spProcess, spModule, spDevice, spMissing, spSmile, spProperty};
