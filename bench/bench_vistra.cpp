// The image-processing library's hot paths beside the OpenCV calls doing the
// core of the same work, in one run (use --benchmark_enable_random_interleaving=true):
//   stitching: the work of one frame (coarse registration, refinement, paste)
//     against cv::phaseCorrelate of the same two full-size frames, also for
//     frames at the smear's edge whose right part shows bare glass; a push into
//     a running session (the copy the stream pays) against memcpy of the frame,
//     with the share of pushed frames the session processed;
//   depth of field: the work of one frame against a 3 x 3 cv::Laplacian of the
//     frame plus cv::max into the kept measure;
//   edge search at radius 30 against cv::Sobel of the same window;
//   the panorama memory held after a walk over twice the frame area.
// Frames are the simulated camera's specimen, at 1080p and at 2592 x 1944.
#include "edgefinder.h"
#include "focusstacker.h"
#include "specimenrenderer.h"
#include "stitcher.h"
#include "vistra.h"

#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <vector>

namespace {

size_t rowBytes(int w)
{
    return ((size_t(w) * 24 + 31) >> 3) & ~size_t(3);
}

struct Picture
{
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    size_t stride() const { return rowBytes(width); }
    cv::Mat mat() const
    {
        return cv::Mat(height, width, CV_8UC3, const_cast<uint8_t *>(bytes.data()), stride());
    }
};

// The specimen seen at 0.25 um a pixel, the view's top-left at (x0, y0) pixels.
Picture specimen(int w, int h, int x0, int y0)
{
    Picture p{w, h, std::vector<uint8_t>(rowBytes(w) * size_t(h))};
    for (int y = 0; y < h; ++y) {
        uint8_t *row = p.bytes.data() + p.stride() * size_t(y);
        for (int x = 0; x < w; ++x) {
            const auto t =
                SpecimenRenderer::sampleWorld((x0 + x) * 0.25 - 300, (y0 + y) * 0.25 + 200, 3);
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = uint8_t(t[size_t(c)] * 235.0f);
        }
    }
    return p;
}

// Two views of the slide 13 and 7 pixels apart, made once per size and place.
const std::pair<Picture, Picture> &framePair(int w, int h, int x0 = 0)
{
    static std::map<std::pair<int, int>, std::pair<Picture, Picture>> cache;
    auto it = cache.find({w, x0});
    if (it == cache.end())
        it = cache
                 .emplace(std::make_pair(w, x0),
                          std::make_pair(specimen(w, h, x0, 0), specimen(w, h, x0 + 13, 7)))
                 .first;
    return it->second;
}

// The view's left edge where the smear ends at 60% of the frame's width: the
// rest, the middle included, is bare glass.
int glassEdgeX0(int w)
{
    return int((SpecimenRenderer::kSmearHalfUm + 300) / 0.25) - w * 3 / 5;
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Args({1920, 1080})->Args({2592, 1944})->Unit(benchmark::kMillisecond);
}

void BM_StitchFrame(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const auto &pair = framePair(w, h);
    vistra::Stitcher stitcher(w, h, 2, 2);
    stitcher.process(pair.first.bytes.data(), pair.first.stride(), false, 0, 0);
    bool flip = true;
    for (auto _ : state) {
        const Picture &p = flip ? pair.second : pair.first;
        benchmark::DoNotOptimize(stitcher.process(p.bytes.data(), p.stride(), false, 0, 0));
        flip = !flip;
    }
}
BENCHMARK(BM_StitchFrame)->Apply(sizes);

void BM_StitchFrameAtTheGlassEdge(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const auto &pair = framePair(w, h, glassEdgeX0(w));
    vistra::Stitcher stitcher(w, h, 2, 2);
    stitcher.process(pair.first.bytes.data(), pair.first.stride(), false, 0, 0);
    bool flip = true;
    int lost = 0;
    for (auto _ : state) {
        const Picture &p = flip ? pair.second : pair.first;
        const vistra::Stitcher::Placement placed =
            stitcher.process(p.bytes.data(), p.stride(), false, 0, 0);
        lost += placed.quality == VISTRA_QUALITY_LOST;
        flip = !flip;
    }
    state.counters["lost_share"] = double(lost) / std::max<int64_t>(1, state.iterations());
}
BENCHMARK(BM_StitchFrameAtTheGlassEdge)->Apply(sizes);

void BM_PhaseCorrelateReference(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const auto &pair = framePair(w, h);
    cv::Mat a, b, fa, fb;
    cv::cvtColor(pair.first.mat(), a, cv::COLOR_RGB2GRAY);
    cv::cvtColor(pair.second.mat(), b, cv::COLOR_RGB2GRAY);
    a.convertTo(fa, CV_32F);
    b.convertTo(fb, CV_32F);
    for (auto _ : state)
        benchmark::DoNotOptimize(cv::phaseCorrelate(fa, fb));
}
BENCHMARK(BM_PhaseCorrelateReference)->Apply(sizes);

void BM_StitchPush(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const auto &pair = framePair(w, h);
    static std::atomic<long> processed{0};
    processed = 0;
    auto image = [](void *, void *, void *, int, int, int, int, int, int, int, int, float, int,
                    int) { ++processed; };
    HVistraStitch session = vistra_stitch_newV3(0, 0, w, h, 0, 2, 2, image, nullptr, nullptr);
    vistra_stitch_start(session);
    bool flip = false;
    long pushed = 0;
    for (auto _ : state) {
        const Picture &p = flip ? pair.second : pair.first;
        vistra_stitch_pushback(session, p.bytes.data(), w, h, 8, 0);
        flip = !flip;
        ++pushed;
    }
    vistra_stitch_delete(session);
    state.counters["processed_share"] = pushed ? double(processed) / pushed : 0.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pair.first.bytes.size()));
}
BENCHMARK(BM_StitchPush)->Apply(sizes)->Unit(benchmark::kMicrosecond);

void BM_MemcpyReference(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const auto &pair = framePair(w, h);
    std::vector<uint8_t> dst(pair.first.bytes.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), pair.first.bytes.data(), dst.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.size()));
}
BENCHMARK(BM_MemcpyReference)->Apply(sizes)->Unit(benchmark::kMicrosecond);

void BM_EdfFrame(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const auto &pair = framePair(w, h);
    vistra::FocusStacker stacker;
    stacker.process(pair.first.bytes.data(), pair.first.stride(), w, h);
    bool flip = true;
    for (auto _ : state) {
        const Picture &p = flip ? pair.second : pair.first;
        benchmark::DoNotOptimize(stacker.process(p.bytes.data(), p.stride(), w, h));
        flip = !flip;
    }
}
BENCHMARK(BM_EdfFrame)->Apply(sizes);

void BM_LaplacianMaxReference(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const auto &pair = framePair(w, h);
    cv::Mat lap, best;
    cv::Laplacian(pair.first.mat(), best, CV_16S, 3);
    bool flip = true;
    for (auto _ : state) {
        const Picture &p = flip ? pair.second : pair.first;
        cv::Laplacian(p.mat(), lap, CV_16S, 3);
        cv::max(lap, best, best);
        benchmark::ClobberMemory();
        flip = !flip;
    }
}
BENCHMARK(BM_LaplacianMaxReference)->Apply(sizes);

// Points across the picture, so that each search reads a window of its own.
std::vector<cv::Point> searchPoints(int w, int h)
{
    std::vector<cv::Point> points;
    for (int i = 0; i < 64; ++i)
        points.emplace_back(40 + (i * 397) % (w - 80), 40 + (i * 211) % (h - 80));
    return points;
}

void BM_EdgeGet(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const auto &pair = framePair(w, h);
    HVistraEdge edge = vistra_edge_new(VISTRA_EDGE_RGB888, w, h, 30);
    const std::vector<cv::Point> points = searchPoints(w, h);
    size_t i = 0;
    for (auto _ : state) {
        int x = points[i].x, y = points[i].y;
        benchmark::DoNotOptimize(vistra_edge_get(edge, pair.first.bytes.data(), &x, &y, 30));
        i = (i + 1) % points.size();
    }
    vistra_edge_delete(edge);
}
BENCHMARK(BM_EdgeGet)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

void BM_SobelWindowReference(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const auto &pair = framePair(w, h);
    const std::vector<cv::Point> points = searchPoints(w, h);
    const cv::Mat frame = pair.first.mat();
    cv::Mat grey, gx, gy, mag;
    size_t i = 0;
    for (auto _ : state) {
        const cv::Rect window(points[i].x - 31, points[i].y - 31, 63, 63);
        cv::cvtColor(frame(window), grey, cv::COLOR_RGB2GRAY);
        cv::Sobel(grey, gx, CV_16S, 1, 0);
        cv::Sobel(grey, gy, CV_16S, 0, 1);
        cv::add(cv::abs(gx), cv::abs(gy), mag);
        double best = 0;
        cv::Point at;
        cv::minMaxLoc(mag, nullptr, &best, nullptr, &at);
        benchmark::DoNotOptimize(at);
        i = (i + 1) % points.size();
    }
}
BENCHMARK(BM_SobelWindowReference)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// Memory the panorama holds after the view walked over about twice the frame
// area, against the dense 4W x 4H RGB buffer it never allocates.
void BM_PanoramaMemory(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    size_t held = 0;
    for (auto _ : state) {
        vistra::Stitcher stitcher(w, h, 2, 2);
        for (int step = 0; step <= 8; ++step) {
            const Picture p = specimen(w / 4, h / 4, step * w / 32, step * h / 64);
            cv::Mat big;
            cv::resize(p.mat(), big, cv::Size(w, h), 0, 0, cv::INTER_NEAREST);
            stitcher.process(big.data, big.step, true, step ? w / 8 : 0, step ? h / 16 : 0);
        }
        held = stitcher.panoramaBytes();
    }
    state.counters["panorama_MB"] = double(held) / 1e6;
    state.counters["dense_4Wx4H_MB"] = 16.0 * w * h * 3 / 1e6;
}
BENCHMARK(BM_PanoramaMemory)->Args({2592, 1944})->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
