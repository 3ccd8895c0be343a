// The panorama of a stitching session: 8-bit RGB pixels in square tiles that
// are allocated when a frame is first pasted over them, so memory follows the
// covered area rather than the whole panorama. Not locked: the stitcher
// serialises paste and read.
#pragma once

#include "vistrablock.h"

#include <vector>

namespace vistra {

class PanoramaStore
{
public:
    static constexpr int kTile = 256;

    PanoramaStore(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // Bytes held by allocated tiles.
    size_t bytesHeld() const { return tilesHeld_ * size_t(kTile) * kTile * 3; }

    // Pastes the part of a frame (rows of stride bytes) at (x, y) that lies in
    // the panorama. False when a tile could not be allocated (nothing is lost:
    // the pixels pasted so far stay).
    bool paste(const uint8_t *rgb, size_t stride, int frameWidth, int frameHeight, int x, int y);
    // The panorama rectangle (sx, sy, sw, sh), clipped, scaled (nearest pixel)
    // to dstW x dstH; pixels outside the panorama or never covered are black.
    void read(uint8_t *dst, size_t dstStride, int dstW, int dstH, int sx, int sy, int sw,
              int sh) const;

private:
    const uint8_t *tileAt(int tx, int ty) const { return tiles_[size_t(ty) * tilesX_ + tx].data(); }

    int width_;
    int height_;
    int tilesX_;
    int tilesY_;
    size_t tilesHeld_ = 0;
    std::vector<Block> tiles_;
};

} // namespace vistra
