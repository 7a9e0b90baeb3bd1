// The pictures of the Handles tab: one per object type number of the system's list, so that a
// handle's type number is its image index.
#pragma once

#include "platform/ui/ImgList.h"
#include "program/kernel/SystemTables.h"

// How many pictures the system's handle image list holds: one per type number of its list.
int HandleTypeImageCount(TSystemTables tables);
// Fills an image list with one picture per type number of the system's list, the image index
// being the type number (the unnamed numbers get the generic picture).
void AddHandleTypeImages(TCustomImageList& images, TSystemTables tables);
