// The histogram per frame: the library thread's hand-over (copy of four arrays of 256
// counts into the mailbox) with the GUI thread's pickup, normalisation and repaint, and one paint
// of the RGB view (three filled curves and the level lines) at the panel's size.
#include "bench/guibenchmain.h"
#include "panels/kvhistwidget.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>

namespace {
std::array<uint32_t, 256> counts(uint32_t seed)
{
    std::array<uint32_t, 256> c{};
    for (int i = 0; i < 256; ++i)
        c[i] = (uint32_t(i) * 2654435761u + seed) % 5000u;
    return c;
}

void BM_PostPickupAndRepaint(benchmark::State &state)
{
    KvHistWidget w;
    w.resize(300, 120);
    w.show();
    const auto r = counts(1), g = counts(2), b = counts(3), y = counts(4);
    for (auto _ : state) {
        w.postHistData(r.data(), g.data(), b.data(), y.data());
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PostPickupAndRepaint);

void BM_PaintRgb(benchmark::State &state)
{
    KvHistWidget w;
    w.resize(300, 120);
    w.setChannel(3);
    std::array<float, KvHistWidget::ValueCount> bins;
    for (int i = 0; i < KvHistWidget::ValueCount; ++i)
        bins[i] = float((i * 37) % 1000);
    w.setHistData(bins.data());
    QImage target(w.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        w.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintRgb);
} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
