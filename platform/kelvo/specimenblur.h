// The simulated optics' blur: two box passes each way, a smooth stand-in for a
// defocus disc, on channel-interleaved 16-bit RGB planes, and the in-place move
// of such a plane when the window it shows moves over the slide.
#pragma once

#include <cstdint>
#include <vector>

class RowPool;

namespace specimenblur {

// Blurs the w x h plane in place with the given radius; the ends are extended,
// so a pixel reads the picture at most 2 * radius away on either axis.
void blur(RowPool &pool, std::vector<uint16_t> &img, int w, int h, int radius);

// The w x h plane shown through a window that moved by (dx, dy) pixels: pixel
// (x, y) takes what was at (x + dx, y + dy); what came into view is left as it
// was, for the caller to make. |dx| < w and |dy| < h.
void moveWindow(RowPool &pool, uint16_t *plane, int w, int h, long dx, long dy);

} // namespace specimenblur
