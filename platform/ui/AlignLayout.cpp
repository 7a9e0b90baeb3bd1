#include "platform/ui/AlignLayout.h"

#include <algorithm>
#include <numeric>

namespace {
// Controls of one side go outwards-in: those nearer the side first, ties by their order.
bool NearerTheSide(TAlign align, const TRect& a, const TRect& b)
{
    switch (align) {
        case alTop:
            return a.Top < b.Top;
        case alBottom:
            return a.Bottom > b.Bottom;
        case alLeft:
            return a.Left < b.Left;
        case alRight:
            return a.Right > b.Right;
        default:
            return false;
    }
}
}  // namespace

std::vector<TRect> AlignRects(const TRect& client, const std::vector<TAlignRequest>& requests)
{
    std::vector<TRect> result(requests.size());
    TRect rest = client;
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<size_t> order;
        for (size_t i = 0; i < requests.size(); ++i)
            if (requests[i].Visible && requests[i].Align == align) order.push_back(i);
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return NearerTheSide(align, requests[a].Bounds, requests[b].Bounds);
        });
        for (size_t i : order) {
            const TRect& own = requests[i].Bounds;
            const int w = std::max(0, std::min(own.Width(), rest.Width()));
            const int h = std::max(0, std::min(own.Height(), rest.Height()));
            TRect& r = result[i];
            switch (align) {
                case alTop:
                    r = TRect(rest.Left, rest.Top, rest.Right, rest.Top + h);
                    rest.Top += h;
                    break;
                case alBottom:
                    r = TRect(rest.Left, rest.Bottom - h, rest.Right, rest.Bottom);
                    rest.Bottom -= h;
                    break;
                case alLeft:
                    r = TRect(rest.Left, rest.Top, rest.Left + w, rest.Bottom);
                    rest.Left += w;
                    break;
                case alRight:
                    r = TRect(rest.Right - w, rest.Top, rest.Right, rest.Bottom);
                    rest.Right -= w;
                    break;
                default:
                    r = rest;
                    break;
            }
        }
    }
    for (size_t i = 0; i < requests.size(); ++i)
        if (requests[i].Align == alNone || !requests[i].Visible) result[i] = requests[i].Bounds;
    return result;
}
