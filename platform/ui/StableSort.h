// A stable merge sort that stays safe with any comparison: a handler that answers
// inconsistently gives some order, never a crash, and an exception leaves the input unchanged.
#pragma once

#include <cstddef>
#include <vector>

namespace StableSortDetail {
// Merges the sorted runs from[lo, mid) and from[mid, hi) into to[lo, hi). The right one goes
// first only when it sorts strictly before: stable.
template <class T, class Compare>
void Merge(const T* from, T* to, size_t lo, size_t mid, size_t hi, Compare& compare)
{
    size_t i = lo, j = mid, k = lo;
    while (i < mid && j < hi) {
        if (compare(from[j], from[i]) < 0)
            to[k++] = from[j++];
        else
            to[k++] = from[i++];
    }
    while (i < mid) to[k++] = from[i++];
    while (j < hi) to[k++] = from[j++];
}

// Sorts [lo, hi) into to; from and to hold the same elements there on entry, and from is
// scratch. Halves first, each to its end: the elements of a small range are compared again and
// again while they are still in the cache, which a pass over the whole list at each width
// would have pushed out (comparisons that read the elements' texts are bound by memory).
template <class T, class Compare>
void SortInto(T* from, T* to, size_t lo, size_t hi, Compare& compare)
{
    if (hi - lo < 2) return;
    const size_t mid = lo + (hi - lo) / 2;
    SortInto(to, from, lo, mid, compare);
    SortInto(to, from, mid, hi, compare);
    Merge(from, to, lo, mid, hi, compare);
}
}  // namespace StableSortDetail

// compare(a, b) < 0 when a sorts before b.
template <class T, class Compare>
void StableMergeSort(std::vector<T>& items, Compare compare)
{
    const size_t n = items.size();
    if (n < 2) return;
    std::vector<T> sorted(items);
    std::vector<T> scratch(items);
    StableSortDetail::SortInto(scratch.data(), sorted.data(), 0, n, compare);
    items.swap(sorted);
}
