// The helper under malformed and random frames, live, on a private socket: after each case a new
// connection gets a valid request answered, and the helper's resident memory is kept before and
// after. An unprivileged user's connection must be refused.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct THelperCase {
    std::string Name;
    size_t Frames = 0;  // frames sent
    bool Survived = false;
};

struct THelperLoadResult {
    std::vector<THelperCase> Cases;
    long RssBeforeKb = -1, RssAfterKb = -1;
    int UnprivilegedRefused = -1;  // 1 refused, 0 served, -1 not tried (not root)
    std::string Error;
};

// randomFrames: how many frames the random case sends (10,000 in the soak).
THelperLoadResult RunHelperLoad(const std::string& helperBinary, size_t randomFrames,
                                unsigned seed);
