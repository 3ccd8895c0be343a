// The C entries of the library: each session is its worker and its work
// (Stitcher, FocusStacker); the edge detector is an EdgeFinder.
#include "vistra.h"
#include "vistrahooks.h"

#include "edgefinder.h"
#include "focusstacker.h"
#include "sessionworker.h"
#include "stitcher.h"

#include <memory>
#include <new>

using namespace vistra;

// A stitching session. A pushed frame goes from pushStitch to the worker, which hands it to
// processFrame; the placement the stitcher returns then leaves through the two callbacks.
struct VistraStitch
{
    // Both handlers capture this, so the session must stay at one address. Members are set in the
    // order of their declaration, so all that the handlers use is ready before the worker receives
    // them.
    VistraStitch(int w, int h, int precision, int threshold, VistraStitchImageCallback image,
                 VistraStitchEventCallback event, void *context)
        : stitcher(w, h, precision, threshold), imageCallback(image), eventCallback(event),
          context(context),
          worker([this](PushedFrame &f) { processFrame(f); }, [this](int e) { deliver(e); })
    {
    }

    void deliver(int event)
    {
        if (eventCallback)
            eventCallback(context, event);
    }

    void processFrame(PushedFrame &f)
    {
        const Stitcher::Placement p =
            stitcher.process(f.pixels.data(), f.stride, f.hasOffset, f.offsetX, f.offsetY,
                             f.sequence);
        // Lack of memory does not end the handling of the frame: the image callback below still
        // runs for it.
        if (p.noMemory)
            deliver(VISTRA_STITCH_NO_MEMORY);
        // Edge events mark changes only. If pasted frames have outside = 0, 1, 1, 0, the second
        // sends VISTRA_STITCH_EDGE and the fourth VISTRA_STITCH_INSIDE. A frame that was not
        // pasted leaves atEdge alone, and a first frame inside sends nothing, as atEdge starts
        // false.
        if (p.pasted && p.outside != atEdge) {
            atEdge = p.outside;
            deliver(atEdge ? VISTRA_STITCH_EDGE : VISTRA_STITCH_INSIDE);
        }
        // Frames that were not pasted are reported too, with the pasted argument 0. The callback
        // gets the address of the stitcher's own store, not a copy; the cast only fits the
        // callback's type. The last argument is 1 for the first frame processed and 0 afterwards.
        if (imageCallback)
            imageCallback(context, const_cast<void *>(stitcher.storeAddress()), nullptr,
                          stitcher.panoramaWidth(), stitcher.panoramaHeight(),
                          stitcher.frameWidth(), stitcher.frameHeight(), 0, p.posX, p.posY,
                          p.quality, p.sharpness, p.pasted ? 1 : 0, firstReport ? 1 : 0);
        firstReport = false;
    }

    Stitcher stitcher;
    VistraStitchImageCallback imageCallback;
    VistraStitchEventCallback eventCallback;
    void *context;
    bool atEdge = false;     // worker thread only
    bool firstReport = true; // worker thread only
    SessionWorker worker;    // last: its thread ends before the rest goes
};

// A focus-stacking session, built like VistraStitch but without a frame size fixed at creation:
// each frame brings its own width and height, and the stacker judges them.
struct VistraEdf
{
    VistraEdf(VistraEdfImageCallback image, VistraEdfEventCallback event, void *context)
        : imageCallback(image), eventCallback(event), context(context),
          worker([this](PushedFrame &f) { processFrame(f); }, [this](int e) { deliver(e); })
    {
    }

    void deliver(int event)
    {
        if (eventCallback)
            eventCallback(context, event);
    }

    void processFrame(PushedFrame &f)
    {
        // A failed frame gives one event and no image, since both failure cases return before the
        // image callback.
        switch (stacker.process(f.pixels.data(), f.stride, f.width, f.height)) {
        case FocusStacker::Status::BadFrame:
            deliver(VISTRA_EDF_BAD_FRAME);
            return;
        case FocusStacker::Status::NoMemory:
            deliver(VISTRA_EDF_NO_MEMORY);
            return;
        case FocusStacker::Status::Ok:
            break;
        }
        if (imageCallback)
            imageCallback(context, 0, const_cast<void *>(stacker.storeAddress()),
                          int(stacker.stride()), stacker.width(), stacker.height(), 0);
    }

    FocusStacker stacker;
    VistraEdfImageCallback imageCallback;
    VistraEdfEventCallback eventCallback;
    void *context;
    // Declared last, as in VistraStitch: members go in reverse order, so the worker ends before
    // the stacker and callbacks its handlers use.
    SessionWorker worker;
};

// Has no worker and no callbacks: the search runs in the caller's thread and its result is
// returned directly.
struct VistraEdge
{
    EdgeFinder finder;
};

namespace {

// Shared by both kinds of push. Only 8-bit frames pass, and no upper limit on the size is checked
// here.
bool frameArgs(const void *pixels, int width, int height, int bitDepth)
{
    return pixels && width > 0 && height > 0 && bitDepth == 8;
}

template <class Session> int startSession(Session *h)
{
    if (!h)
        return VISTRA_E_ARG;
    return h->worker.start() ? VISTRA_OK : VISTRA_E_STATE;
}

// From one of its own callbacks a session cannot end its thread; it is stopped
// and left (a leak rather than a thread joining itself).
template <class Session> void deleteSession(Session *h)
{
    if (!h)
        return;
    // Must come before the delete: in a callback, the session's own handler is still running and
    // goes on using its members after this returns.
    if (h->worker.onWorkerThread()) {
        h->worker.stop(0);
        return;
    }
    delete h;
}

int pushStitch(HVistraStitch h, const void *pixels, int width, int height, int bitDepth,
               bool hasOffset, int offsetX, int offsetY)
{
    if (!h || !frameArgs(pixels, width, height, bitDepth))
        return VISTRA_E_ARG;
    if (!h->worker.started())
        return VISTRA_E_STATE;
    // The stitcher's process gets no width or height, so a frame of another size would be read
    // with the wrong dimensions. A session made for 640 x 480 refuses 1280 x 960 twice over: by an
    // event through the worker and by the return value.
    if (width != h->stitcher.frameWidth() || height != h->stitcher.frameHeight()) {
        h->worker.raise(VISTRA_STITCH_BAD_FRAME);
        return VISTRA_E_ARG;
    }
    return h->worker.push(pixels, width, height, hasOffset, offsetX, offsetY) ? VISTRA_OK
                                                                              : VISTRA_E_MEMORY;
}

} // namespace

extern "C" {

// A null alloc brings back malloc. The setting is shared by the whole library, not kept for each
// session.
int vistra_init(VistraAllocFn alloc)
{
    setAllocator(alloc);
    return VISTRA_OK;
}

// ---- stitching ----------------------------------------------------------------

HVistraStitch vistra_stitch_newV3(int, int, int frameWidth, int frameHeight, int, int precision,
                                  int threshold, VistraStitchImageCallback imageCallback,
                                  VistraStitchEventCallback eventCallback, void *context)
{
    // Both ends are included: sides of 16 and 16384 pass, 15 and 16385 do not. Null is also the
    // answer when the session object itself cannot be allocated.
    if (frameWidth < 16 || frameHeight < 16 || frameWidth > (1 << 14) || frameHeight > (1 << 14))
        return nullptr;
    return new (std::nothrow) VistraStitch(frameWidth, frameHeight, precision, threshold,
                                           imageCallback, eventCallback, context);
}

int vistra_stitch_start(HVistraStitch h)
{
    return startSession(h);
}

int vistra_stitch_pushbackV2(HVistraStitch h, const void *pixels, int width, int height,
                             int bitDepth, int, int offsetX, int offsetY)
{
    return pushStitch(h, pixels, width, height, bitDepth, true, offsetX, offsetY);
}

int vistra_stitch_pushback(HVistraStitch h, const void *pixels, int width, int height, int bitDepth,
                           int)
{
    // The zeros are no position: hasOffset = false tells the stitcher that none was given.
    return pushStitch(h, pixels, width, height, bitDepth, false, 0, 0);
}

int vistra_stitch_stop(HVistraStitch h, int, int)
{
    if (!h)
        return VISTRA_E_ARG;
    // Refused from a callback, because the worker's thread cannot wait for its own end.
    if (h->worker.onWorkerThread())
        return VISTRA_E_STATE;
    h->worker.stop(VISTRA_STITCH_STOPPED);
    return VISTRA_OK;
}

int vistra_stitch_cropparams(HVistraStitch h, int *x, int *y, int *w, int *hh)
{
    if (!h || !x || !y || !w || !hh)
        return VISTRA_E_ARG;
    h->stitcher.cropRect(x, y, w, hh);
    return VISTRA_OK;
}

int vistra_stitch_readdata(HVistraStitch h, void *dst, int dstW, int dstH, int srcX, int srcY,
                           int srcW, int srcH)
{
    if (!h || !dst || dstW <= 0 || dstH <= 0)
        return VISTRA_E_ARG;
    // The rows of dst are padded to a multiple of four bytes. For dstW = 5, (120 + 31) >> 3 = 18
    // is rounded down to 16, so 15 bytes of pixels take 16 and four rows need 64.
    h->stitcher.read(static_cast<uint8_t *>(dst), rgbRowBytes(dstW), dstW, dstH, srcX, srcY, srcW,
                     srcH);
    return VISTRA_OK;
}

void vistra_stitch_delete(HVistraStitch h)
{
    deleteSession(h);
}

// ---- depth of field -------------------------------------------------------------

HVistraEdf vistra_edf_new(int, VistraEdfImageCallback imageCallback,
                          VistraEdfEventCallback eventCallback, void *context)
{
    return new (std::nothrow) VistraEdf(imageCallback, eventCallback, context);
}

int vistra_edf_start(HVistraEdf h)
{
    return startSession(h);
}

int vistra_edf_pushback(HVistraEdf h, const void *pixels, int width, int height, int bitDepth, int)
{
    if (!h || !frameArgs(pixels, width, height, bitDepth))
        return VISTRA_E_ARG;
    if (!h->worker.started())
        return VISTRA_E_STATE;
    // VISTRA_OK only means that the worker took the frame. A size the stacker rejects is reported
    // later, as VISTRA_EDF_BAD_FRAME.
    return h->worker.push(pixels, width, height, false, 0, 0) ? VISTRA_OK : VISTRA_E_MEMORY;
}

int vistra_edf_readdata(HVistraEdf h, void *buffer, int stride)
{
    if (!h || !buffer || stride <= 0)
        return VISTRA_E_ARG;
    return h->stacker.read(static_cast<uint8_t *>(buffer), size_t(stride)) ? VISTRA_OK
                                                                           : VISTRA_E_STATE;
}

void vistra_edf_delete(HVistraEdf h)
{
    deleteSession(h);
}

// ---- edge search ----------------------------------------------------------------

HVistraEdge vistra_edge_new(int format, int width, int height, int radius)
{
    // The radius is checked here but not kept; each search takes its own from vistra_edge_get.
    if ((format != VISTRA_EDGE_RGB888 && format != VISTRA_EDGE_RGBX64) || width <= 0 ||
        height <= 0 || radius < 0)
        return nullptr;
    return new (std::nothrow) VistraEdge{EdgeFinder(format, width, height)};
}

int vistra_edge_get(HVistraEdge h, const void *bits, int *x, int *y, int radius)
{
    if (!h || !bits || !x || !y)
        return VISTRA_E_ARG;
    // Success is 1 for found and 0 for not found, not VISTRA_OK, so callers should compare with 1.
    return h->finder.find(bits, x, y, radius) ? 1 : 0;
}

void vistra_edge_delete(HVistraEdge h)
{
    delete h;
}

// ---- test hooks -----------------------------------------------------------------

int vistra_stitch_limittakes(HVistraStitch h, long frames)
{
    if (!h)
        return VISTRA_E_ARG;
    h->worker.limitTakes(frames);
    return VISTRA_OK;
}

int vistra_stitch_workerstate(HVistraStitch h, VistraWorkerState *state)
{
    if (!h || !state)
        return VISTRA_E_ARG;
    // Taken in one call, so that the fields copied below belong to the same state.
    const SessionWorker::State s = h->worker.state();
    state->pushes = s.pushes;
    state->dropped = s.dropped;
    state->processed = s.processed;
    state->lastTaken = s.lastTaken;
    state->idle = s.idle ? 1 : 0;
    return VISTRA_OK;
}

} // extern "C"
