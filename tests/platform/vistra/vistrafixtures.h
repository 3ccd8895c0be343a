// Pictures for the image-processing library's tests: a slide of the simulated
// camera's specimen, tiles cut from it, blurred copies, step edges.
#pragma once

#include "specimenrenderer.h"
#include "vistra.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace fixtures {

inline size_t rowBytes(int width)
{
    return ((size_t(width) * 24 + 31) >> 3) & ~size_t(3);
}

// A frame in the library's layout: 8-bit RGB rows padded to 4 bytes.
struct Frame
{
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;

    Frame() = default;
    Frame(int w, int h) : width(w), height(h), bytes(rowBytes(w) * size_t(h), 0) {}
    size_t stride() const { return rowBytes(width); }
    uint8_t *row(int y) { return bytes.data() + stride() * size_t(y); }
    const uint8_t *row(int y) const { return bytes.data() + stride() * size_t(y); }
    cv::Mat mat() { return cv::Mat(height, width, CV_8UC3, bytes.data(), stride()); }
    cv::Mat mat() const
    {
        return cv::Mat(height, width, CV_8UC3, const_cast<uint8_t *>(bytes.data()), stride());
    }
};

// The specimen (cells, nuclei, fibres) at umPerPixel, top-left at the world
// point (x0, y0) in micrometres.
inline Frame slide(int width, int height, double umPerPixel = 0.5, double x0 = -300,
                   double y0 = 200)
{
    Frame f(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t *p = f.row(y);
        for (int x = 0; x < width; ++x) {
            const auto t =
                SpecimenRenderer::sampleWorld(x0 + x * umPerPixel, y0 + y * umPerPixel, 7);
            for (int c = 0; c < 3; ++c)
                p[3 * x + c] = uint8_t(std::min(255.0f, t[size_t(c)] * 235.0f));
        }
    }
    return f;
}

inline Frame cut(const Frame &src, int x, int y, int w, int h)
{
    Frame f(w, h);
    for (int r = 0; r < h; ++r)
        std::memcpy(f.row(r), src.row(y + r) + size_t(x) * 3, size_t(w) * 3);
    return f;
}

// Laplacian variance of the grey picture: larger when sharper.
inline double sharpness(const Frame &f)
{
    cv::Mat grey, lap;
    cv::cvtColor(f.mat(), grey, cv::COLOR_RGB2GRAY);
    cv::Laplacian(grey, lap, CV_64F);
    cv::Scalar mean, dev;
    cv::meanStdDev(lap, mean, dev);
    return dev[0] * dev[0];
}

// Records what a session's callbacks report, from the session's thread.
struct Recorder
{
    struct Report
    {
        int posX, posY, quality, outW, outH, bupdate, bsize;
        float sharpness;
        bool outData;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Report> reports;
    std::vector<int> events;
    int edfResults = 0;
    int edfStride = 0, edfWidth = 0, edfHeight = 0;

    static void stitchImage(void *ctx, void *outData, void *, int outW, int outH, int, int, int,
                            int posX, int posY, int quality, float sharpness, int bupdate,
                            int bsize)
    {
        auto *r = static_cast<Recorder *>(ctx);
        std::lock_guard<std::mutex> lock(r->mutex);
        r->reports.push_back(
            {posX, posY, quality, outW, outH, bupdate, bsize, sharpness, outData != nullptr});
        r->changed.notify_all();
    }
    static void event(void *ctx, int e)
    {
        auto *r = static_cast<Recorder *>(ctx);
        std::lock_guard<std::mutex> lock(r->mutex);
        r->events.push_back(e);
        r->changed.notify_all();
    }
    static void edfImage(void *ctx, int, void *, int stride, int w, int h, int)
    {
        auto *r = static_cast<Recorder *>(ctx);
        std::lock_guard<std::mutex> lock(r->mutex);
        ++r->edfResults;
        r->edfStride = stride, r->edfWidth = w, r->edfHeight = h;
        r->changed.notify_all();
    }
    // Waits (bounded) until pred holds under the lock.
    template <class Pred> bool waitFor(Pred pred)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return pred(); });
    }
};

} // namespace fixtures
