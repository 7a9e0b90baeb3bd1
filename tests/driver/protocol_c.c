/* The protocol header is plain C: this file only has to compile. */
#include "shared/KvoProtocol.h"

_Static_assert(sizeof(KVO_ADDRESS) == sizeof(void*), "pointer-wide addresses");
_Static_assert(sizeof(KVO_GATE) == 2 * sizeof(void*), "8-byte gates on x86, 16 on x86-64");

int KvoProtocolCompilesAsC(void)
{
    KvoFrameRequest request = {KVO_FRAME_REQUEST_MAGIC, KVO_FRAME_VERSION, 0, IOCTL_READ_IDT, 0,
                               KVO_IDT_MAX_BYTES};
    return KvoFrameRequestStatus(&request) == KVO_STATUS_SUCCESS;
}
