/*
 * Keeps a large RGB picture as square tiles that get memory only when a frame first touches them.
 * paste clips a frame to the picture and spreads its rows over the tiles; read clears the target
 * and copies from the tiles that exist, so unpainted areas come out black. Neither takes a lock
 * here, and both work on the same tile memory.
 */
#include "panoramastore.h"

#include <algorithm>
#include <cstring>

namespace vistra {

namespace {
constexpr size_t kTileRow = size_t(PanoramaStore::kTile) * 3;
constexpr size_t kTileBytes = kTileRow * PanoramaStore::kTile;
} // namespace

// Negative sizes count as 0. The tile counts round up, so a width one pixel over a multiple of
// kTile gets another column; edge tiles still have full size.
PanoramaStore::PanoramaStore(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      tilesX_((width_ + kTile - 1) / kTile), tilesY_((height_ + kTile - 1) / kTile)
{
    tiles_.resize(size_t(tilesX_) * tilesY_);
}

bool PanoramaStore::paste(const uint8_t *rgb, size_t stride, int frameWidth, int frameHeight, int x,
                          int y)
{
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + frameWidth, width_), bottom = std::min(y + frameHeight, height_);
    // A frame entirely outside the picture counts as success, since there is nothing to store.
    if (left >= right || top >= bottom)
        return true;
    bool ok = true;
    // right and bottom are exclusive; the - 1 keeps a frame that ends exactly on a tile border
    // from allocating the next tile.
    for (int ty = top / kTile; ty <= (bottom - 1) / kTile; ++ty) {
        const int rowFirst = std::max(top, ty * kTile), rowEnd = std::min(bottom, (ty + 1) * kTile);
        for (int tx = left / kTile; tx <= (right - 1) / kTile; ++tx) {
            Block &tile = tiles_[size_t(ty) * tilesX_ + tx];
            if (tile.empty()) {
                if (!tile.reserve(kTileBytes)) {
                    // The remaining tiles are still pasted, so false means that parts of the frame
                    // may be missing, not that nothing was stored.
                    ok = false;
                    continue;
                }
                // Cleared because the frame may cover only part of the tile, and the rest must
                // read as black.
                std::memset(tile.data(), 0, kTileBytes);
                ++tilesHeld_;
            }
            const int colFirst = std::max(left, tx * kTile),
                      colEnd = std::min(right, (tx + 1) * kTile);
            const size_t n = size_t(colEnd - colFirst) * 3;
            for (int py = rowFirst; py < rowEnd; ++py) {
                // Source offsets count from the frame's own corner: with x = -10, left is 0 and
                // copying starts at the frame's pixel 10.
                const uint8_t *src = rgb + size_t(py - y) * stride + size_t(colFirst - x) * 3;
                uint8_t *dst = tile.data() + size_t(py - ty * kTile) * kTileRow +
                               size_t(colFirst - tx * kTile) * 3;
                std::memcpy(dst, src, n);
            }
        }
    }
    return ok;
}

void PanoramaStore::read(uint8_t *dst, size_t dstStride, int dstW, int dstH, int sx, int sy, int sw,
                         int sh) const
{
    if (!dst || dstW <= 0 || dstH <= 0)
        return;
    // Clearing first lets both paths below simply skip missing tiles and positions outside the
    // picture.
    for (int r = 0; r < dstH; ++r)
        std::memset(dst + size_t(r) * dstStride, 0, size_t(dstW) * 3);
    if (sw <= 0 || sh <= 0)
        return;
    // Without scaling, whole runs of a row can be copied at once.
    if (sw == dstW && sh == dstH) {
        // One to one: spans of tile rows.
        const int left = std::max(sx, 0), right = std::min(sx + sw, width_);
        const int top = std::max(sy, 0), bottom = std::min(sy + sh, height_);
        for (int py = top; py < bottom; ++py) {
            const int ty = py / kTile;
            uint8_t *out = dst + size_t(py - sy) * dstStride;
            for (int px = left; px < right;) {
                const int tx = px / kTile;
                const int end = std::min(right, (tx + 1) * kTile);
                if (const uint8_t *tile = tileAt(tx, ty))
                    std::memcpy(out + size_t(px - sx) * 3,
                                tile + size_t(py - ty * kTile) * kTileRow +
                                    size_t(px - tx * kTile) * 3,
                                size_t(end - px) * 3);
                // Advances to the next tile border even when the tile is missing; otherwise the
                // loop would not end.
                px = end;
            }
        }
        return;
    }
    // Scaled: the source pixel of each destination column, computed once.
    std::vector<int> columns(static_cast<size_t>(dstW));
    for (int c = 0; c < dstW; ++c) {
        // Samples at the middle of each destination pixel: shrinking 4 columns to 2 picks offsets
        // 1 and 3, enlarging 2 to 4 picks 0, 0, 1, 1. The products are formed in 64 bits so that
        // large sizes do not overflow.
        const long long v = sx + (2LL * c + 1) * sw / (2LL * dstW);
        // -1 marks a column outside the picture, which stays black in every row.
        columns[size_t(c)] = v >= 0 && v < width_ ? int(v) : -1;
    }
    for (int r = 0; r < dstH; ++r) {
        // Rows follow the same middle-of-pixel rule as the columns.
        const long long py = sy + (2LL * r + 1) * sh / (2LL * dstH);
        if (py < 0 || py >= height_)
            continue;
        const int ty = int(py) / kTile;
        const size_t rowOffset = size_t(py - ty * kTile) * kTileRow;
        uint8_t *out = dst + size_t(r) * dstStride;
        for (int c = 0; c < dstW; ++c) {
            const int px = columns[size_t(c)];
            if (px < 0)
                continue;
            const int tx = px / kTile;
            const uint8_t *tile = tileAt(tx, ty);
            if (!tile)
                continue;
            const uint8_t *p = tile + rowOffset + size_t(px - tx * kTile) * 3;
            out[size_t(c) * 3] = p[0];
            out[size_t(c) * 3 + 1] = p[1];
            out[size_t(c) * 3 + 2] = p[2];
        }
    }
}

} // namespace vistra
