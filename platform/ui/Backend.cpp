#include "platform/ui/Backend.h"

#include <chrono>

uint64_t TUIBackend::Milliseconds()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}
