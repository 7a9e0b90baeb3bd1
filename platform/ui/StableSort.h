// A stable merge sort that stays safe with any comparison: a handler that answers
// inconsistently gives some order, never a crash, and an exception leaves the input unchanged.
#pragma once

#include <vector>

// compare(a, b) < 0 when a sorts before b.
template <class T, class Compare>
void StableMergeSort(std::vector<T>& items, Compare compare)
{
    const size_t n = items.size();
    if (n < 2)
        return;
    std::vector<T> a(items);
    std::vector<T> b(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = lo + width < n ? lo + width : n;
            size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                // The right one goes first only when it sorts strictly before: stable.
                if (compare(a[j], a[i]) < 0)
                    b[k++] = a[j++];
                else
                    b[k++] = a[i++];
            }
            while (i < mid)
                b[k++] = a[i++];
            while (j < hi)
                b[k++] = a[j++];
        }
        a.swap(b);
    }
    items.swap(a);
}
