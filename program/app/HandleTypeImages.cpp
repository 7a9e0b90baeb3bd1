#include "program/app/HandleTypeImages.h"

#include <cstring>

#include "program/kernel/ObjectTypeNames.h"

namespace {

// The picture of a type, by its name (the names are shared between the lists).
TStockPicture PictureOf(const char* name)
{
    struct TPicture {
        const char* Name;
        TStockPicture Stock;
    };
    static const TPicture pictures[] = {
        {"ObjDirectory", spHandleDirectory},
        {"Directory", spHandleDirectory},
        {"Token", spHandleToken},
        {"Process", spHandleProcess},
        {"PidFd", spHandleProcess},
        {"Thread", spHandleThread},
        {"Event", spHandleEvent},
        {"EventFd", spHandleEvent},
        {"PerfEvent", spHandleEvent},
        {"IoCompletion", spHandleEvent},
        {"Mutex", spHandleMutex},
        {"Semaphore", spHandleSemaphore},
        {"Timer", spHandleTimer},
        {"TimerFd", spHandleTimer},
        {"Section", spHandleSection},
        {"Key", spHandleKey},
        {"Port", spHandlePort},
        {"WaitablePort", spHandlePort},
        {"IoUring", spHandlePort},
        {"Adapter", spHandleDevice},
        {"Device", spHandleDevice},
        {"Driver", spHandleDevice},
        {"CharDevice", spHandleDevice},
        {"BlockDevice", spHandleDevice},
        {"File", spHandleFile},
        {"Pipe", spHandlePipe},
        {"Socket", spHandleSocket},
        {"SignalFd", spHandleSignal},
        {"EventPoll", spHandleWatch},
        {"Inotify", spHandleWatch},
        {"Fanotify", spHandleWatch},
        {"UserFaultFd", spHandleMemory},
    };
    if (name)
        for (const TPicture& picture : pictures)
            if (std::strcmp(picture.Name, name) == 0) return picture.Stock;
    return spHandleGeneric;
}

}  // namespace

int HandleTypeImageCount(TSystemTables tables)
{
    return ObjectTypeCount(tables);
}

void AddHandleTypeImages(TCustomImageList& images, TSystemTables tables)
{
    const int count = ObjectTypeCount(tables);
    for (int number = 0; number < count; ++number) {
        // The unnamed numbers are "<Unknown type>", with the generic picture.
        const char* name = ObjectTypeNameIn(tables, static_cast<unsigned>(number));
        images.Add(PictureOf(name), name);
    }
}
