/* C interface of the image-processing library vistra, linked into the program:
 * live stitching of a moving picture into a panorama, extended depth of field
 * from a focus sweep, and edge search around a point. Plain C, no Qt.
 *
 * Frames are top-down interleaved 8-bit RGB (bytes R, G, B) with rows of
 * ((width * 24 + 31) >> 3) & ~3 bytes; bitDepth is 8. A push copies the frame
 * before it returns, so the caller's buffer is free at once; a push never
 * waits for the frame to be processed (a frame pushed while the previous one is
 * still being processed replaces it).
 *
 * Threads: each stitching and depth-of-field session processes on a worker
 * thread of its own, and every callback comes from that thread. No callback is
 * running or follows once _stop (stitching) or _delete has returned. A session
 * must not be stopped or deleted from inside one of its callbacks. Pushes,
 * reads and the delete may come from different threads; the session serialises
 * them. An edge detector is not locked: its caller serialises its calls.
 *
 * Statuses: 0 (VISTRA_OK) or a negative VISTRA_E_* code. */
#ifndef OSTREL_VISTRA_H
#define OSTREL_VISTRA_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VISTRA_OK 0
#define VISTRA_E_ARG (-1)    /* null handle or buffer, bad size or format */
#define VISTRA_E_STATE (-2)  /* not started, or stopped */
#define VISTRA_E_MEMORY (-3) /* an allocation failed */

typedef struct VistraStitch *HVistraStitch;
typedef struct VistraEdf *HVistraEdf;
typedef struct VistraEdge *HVistraEdge;

/* The allocation function the library takes its large blocks from (panorama
 * tiles, frame and result buffers). The blocks are released with free(), so it
 * must return memory of the C heap; null restores malloc. */
typedef void *(*VistraAllocFn)(size_t size);
int vistra_init(VistraAllocFn alloc);

/* ---- stitching ----------------------------------------------------------
 * The panorama is 4 x frameWidth by 4 x frameHeight pixels; the first frame
 * lies at its centre and every later frame is placed by phase correlation
 * with the frame placed before it (pushback) or at the stage offset given
 * with it (pushbackV2), then corrected against the panorama's own pixels, so
 * that placements do not drift and a walk that returns meets what it saw.
 * Frames without texture or without a sure match are not pasted (quality 3);
 * pushes the worker skipped count in the motion that places the next frame.
 * Uncovered panorama pixels are black.
 *
 * Image callback, after every processed frame:
 *   outData   the panorama store (opaque; valid until _delete), null when the
 *             session failed and has nothing to show
 *   outW, outH  panorama size; curW, curH, posX, posY the frame's place in it
 *             (never (0, 0) for a placed frame)
 *   quality   1 placed, 2 placed on a weak match, 3 not placed (the panorama
 *             kept as it was; the frame is shown where it was expected)
 *   sharpness 0..1 of the frame; bupdate non-zero when panorama pixels
 *             changed; bsize non-zero when the panorama size changed
 * Events: 1 the first frame cannot be used (wrong size), 2 out of memory;
 * 3 a frame reaches beyond the panorama (it is pasted only where it fits),
 * 4 frames lie inside again; 5 the session stopped. */
typedef void (*VistraStitchImageCallback)(void *context, void *outData, void *reserved, int outW,
                                          int outH, int curW, int curH, int reserved2, int posX,
                                          int posY, int quality, float sharpness, int bupdate,
                                          int bsize);
typedef void (*VistraStitchEventCallback)(void *context, int event);

#define VISTRA_QUALITY_GOOD 1
#define VISTRA_QUALITY_WEAK 2
#define VISTRA_QUALITY_LOST 3

#define VISTRA_STITCH_BAD_FRAME 1
#define VISTRA_STITCH_NO_MEMORY 2
#define VISTRA_STITCH_EDGE 3
#define VISTRA_STITCH_INSIDE 4
#define VISTRA_STITCH_STOPPED 5

/* mode, flags and reserved are 0. precision 0..4 (coarse to fine registration)
 * and threshold 0..4 (the match strength a frame needs to be placed, low to
 * high); values outside are clamped. Null for a frame size below 16 x 16. */
HVistraStitch vistra_stitch_newV3(int mode, int flags, int frameWidth, int frameHeight,
                                  int reserved, int precision, int threshold,
                                  VistraStitchImageCallback imageCallback,
                                  VistraStitchEventCallback eventCallback, void *context);
int vistra_stitch_start(HVistraStitch h);
int vistra_stitch_pushback(HVistraStitch h, const void *pixels, int width, int height, int bitDepth,
                           int flags);
/* offsetX, offsetY: the stage movement since the previous pushed frame, in
 * frame pixels; the first frame of a session carries (0, 0). */
int vistra_stitch_pushbackV2(HVistraStitch h, const void *pixels, int width, int height,
                             int bitDepth, int flags, int offsetX, int offsetY);
/* Ends processing (the frame under way is finished, a waiting one dropped);
 * later pushes are ignored, reads keep working. flags and reserved are 0. */
int vistra_stitch_stop(HVistraStitch h, int flags, int reserved);
/* The bounding rectangle of the covered panorama; w and h are 0 when nothing
 * was placed. */
int vistra_stitch_cropparams(HVistraStitch h, int *x, int *y, int *width, int *height);
/* The panorama rectangle (srcX, srcY, srcW, srcH), clipped to the panorama,
 * scaled to dstW x dstH into dst (8-bit RGB rows of ((dstW * 24 + 31) >> 3) & ~3
 * bytes). Any time, also while frames are pushed. */
int vistra_stitch_readdata(HVistraStitch h, void *dst, int dstW, int dstH, int srcX, int srcY,
                           int srcW, int srcH);
void vistra_stitch_delete(HVistraStitch h);

/* ---- extended depth of field -------------------------------------------
 * Per pixel, the result keeps the colour of the frame that was sharpest there
 * so far (local Laplacian energy). The first frame fixes the size; frames of
 * another size are refused.
 * Image callback, after every processed frame: result 0; outData the result
 * store (opaque; valid until _delete); stride the result's row bytes; outW,
 * outH its size; outType 0 (8-bit RGB).
 * Events: 1 a frame cannot be used, 2 out of memory. */
typedef void (*VistraEdfImageCallback)(void *context, int result, void *outData, int stride,
                                       int outW, int outH, int outType);
typedef void (*VistraEdfEventCallback)(void *context, int event);

#define VISTRA_EDF_BAD_FRAME 1
#define VISTRA_EDF_NO_MEMORY 2

HVistraEdf vistra_edf_new(int mode, VistraEdfImageCallback imageCallback,
                          VistraEdfEventCallback eventCallback, void *context);
int vistra_edf_start(HVistraEdf h);
int vistra_edf_pushback(HVistraEdf h, const void *pixels, int width, int height, int bitDepth,
                        int flags);
/* Copies the current result, rows of stride bytes (at least the result's own
 * row bytes), into buffer; VISTRA_E_STATE before the first result. */
int vistra_edf_readdata(HVistraEdf h, void *buffer, int stride);
void vistra_edf_delete(HVistraEdf h);

/* ---- edge search --------------------------------------------------------
 * format: VISTRA_EDGE_RGB888 (rows of ((width * 24 + 31) >> 3) & ~3 bytes) or
 * VISTRA_EDGE_RGBX64 (four 16-bit samples a pixel, rows of 8 x width bytes).
 * _get moves (x, y) to the strongest grey-level gradient within radius pixels
 * (the nearest of equals), inside the image; a point outside the image is
 * searched from the nearest image pixel, and a point with no gradient above
 * the noise floor within the radius stays where it is.
 * Returns 1 when the point moved to an edge, 0 when it stayed. */
#define VISTRA_EDGE_RGB888 0
#define VISTRA_EDGE_RGBX64 3

HVistraEdge vistra_edge_new(int format, int width, int height, int radius);
int vistra_edge_get(HVistraEdge h, const void *bits, int *x, int *y, int radius);
void vistra_edge_delete(HVistraEdge h);

#ifdef __cplusplus
}
#endif

#endif
