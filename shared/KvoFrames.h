// The one encoding of the helper's frames (KvoProtocol.h defines their layout): the viewer's
// device and the helper both write and read them through these, and so does the helper's
// fuzzer when it walks a stream. Each reader looks at the front of a byte stream that arrives in
// pieces: a frame is whole, still on its way, or breaks the stream (nothing past it can be
// trusted).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "shared/KvoProtocol.h"

enum class TKvoFrameState { Whole, Partial, Broken };

// A request's header. The helper reads no more input and answers no more output than the
// protocol's maxima, so longer lengths are cut to them.
inline KvoFrameRequest KvoRequestHeader(uint32_t code, size_t inputLength, size_t outputLength)
{
    KvoFrameRequest header{};
    header.Magic = KVO_FRAME_REQUEST_MAGIC;
    header.Version = KVO_FRAME_VERSION;
    header.Code = code;
    header.InputLength = static_cast<uint32_t>(std::min<size_t>(inputLength, KVO_FRAME_MAX_INPUT));
    header.OutputLength =
        static_cast<uint32_t>(std::min<size_t>(outputLength, KVO_FRAME_MAX_OUTPUT));
    return header;
}

// Appends a request: its header, then header.InputLength bytes of input.
inline void KvoAppendRequest(std::string& stream, const KvoFrameRequest& header, const void* input)
{
    stream.append(reinterpret_cast<const char*>(&header), sizeof header);
    if (header.InputLength) stream.append(static_cast<const char*>(input), header.InputLength);
}

// Appends a reply: a failure carries no bytes, whatever was made for it.
inline void KvoAppendReply(std::string& stream, int32_t status, const void* output, size_t size)
{
    KvoFrameReply header{};
    header.Magic = KVO_FRAME_REPLY_MAGIC;
    header.Status = status;
    header.Information = KVO_SUCCEEDED(status) ? static_cast<uint32_t>(size) : 0;
    stream.append(reinterpret_cast<const char*>(&header), sizeof header);
    if (header.Information) stream.append(static_cast<const char*>(output), header.Information);
}

// The request at the front of size bytes. Broken when its magic is wrong or its input is longer
// than the protocol allows: its end cannot be found. Otherwise the header is read, and Whole
// once all of its frameBytes have arrived. A whole request may still be one the helper refuses
// (KvoFrameRequestStatus says).
inline TKvoFrameState KvoReadRequest(const void* bytes, size_t size, KvoFrameRequest& header,
                                     size_t& frameBytes)
{
    if (size < sizeof header) return TKvoFrameState::Partial;
    std::memcpy(&header, bytes, sizeof header);
    if (header.Magic != KVO_FRAME_REQUEST_MAGIC || header.InputLength > KVO_FRAME_MAX_INPUT)
        return TKvoFrameState::Broken;
    frameBytes = sizeof header + header.InputLength;
    return size < frameBytes ? TKvoFrameState::Partial : TKvoFrameState::Whole;
}

// The reply at the front of size bytes, to a request with room output bytes. Broken when its
// magic is wrong or it carries more than room bytes. Otherwise the header is read, and Whole
// once all of its frameBytes have arrived.
inline TKvoFrameState KvoReadReply(const void* bytes, size_t size, size_t room,
                                   KvoFrameReply& header, size_t& frameBytes)
{
    if (size < sizeof header) return TKvoFrameState::Partial;
    std::memcpy(&header, bytes, sizeof header);
    if (header.Magic != KVO_FRAME_REPLY_MAGIC || header.Information > room)
        return TKvoFrameState::Broken;
    frameBytes = sizeof header + header.Information;
    return size < frameBytes ? TKvoFrameState::Partial : TKvoFrameState::Whole;
}
