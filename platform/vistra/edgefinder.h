// Edge search around a point: the strongest Sobel gradient of the grey picture
// within a radius, computed on that window only (the search runs on every mouse
// move). No lock: the caller serialises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vistra {

class EdgeFinder
{
public:
    // format: VISTRA_EDGE_RGB888 or VISTRA_EDGE_RGBX64.
    EdgeFinder(int format, int width, int height);

    // Moves (x, y) to the edge; false (and the point unchanged) when no gradient
    // within the radius rises above the noise floor.
    bool find(const void *bits, int *x, int *y, int radius);

    // |gx| + |gy| of the 3 x 3 Sobel on 8-bit grey below which a point is no edge.
    static constexpr int kNoiseFloor = 32;

private:
    int greyAt(const uint8_t *bits, int x, int y) const;

    int format_;
    int width_;
    int height_;
    size_t stride_;
    std::vector<int16_t> grey_; // the window plus a one-pixel border
};

} // namespace vistra
