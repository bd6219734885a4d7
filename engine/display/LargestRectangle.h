#pragma once
// The largest rectangle of cells that all pass a test, in a w x h grid: row by row, the height of
// the run of passing cells ending at each column, and the largest rectangle under that histogram
// (a stack of rising heights). O(w x h).

#include <vector>

namespace engine {

struct CellRect {
    int x = 0, y = 0, w = 0, h = 0;
    long area() const { return long(w) * h; }
};

template <typename Passes>
CellRect largestRectangle(int w, int h, Passes passes) {
    std::vector<int> heights(size_t(w) + 1, 0);  // the last column stays 0 and empties the stack
    std::vector<int> rising;
    rising.reserve(size_t(w) + 1);
    CellRect best;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) heights[size_t(x)] = passes(x, y) ? heights[size_t(x)] + 1 : 0;
        rising.clear();
        for (int x = 0; x <= w; ++x) {
            while (!rising.empty() && heights[size_t(rising.back())] >= heights[size_t(x)]) {
                const int height = heights[size_t(rising.back())];
                rising.pop_back();
                const int left = rising.empty() ? 0 : rising.back() + 1;
                const CellRect r{left, y - height + 1, x - left, height};
                if (r.area() > best.area()) best = r;
            }
            rising.push_back(x);
        }
    }
    return best;
}

}  // namespace engine
