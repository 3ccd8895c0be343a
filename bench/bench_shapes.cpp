// Hit-testing the shape under the cursor among 10,000 shapes, and painting 1,000
// shapes onto a 3840 x 2160 view.

#include "canvas/kvcommand.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/measuretypes.h"
#include "canvas/shapes/kvshape.h"
#include "canvas/shapes/shapefactory.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

const int lineTypes[] = {ShapeHLine, ShapeVLine, ShapeArbLine, ShapeArrow};

// A manager holding n lines of the four kinds, spread over a 3840 x 2160 image.
void fill(KvMeasureManager &m, int n)
{
    ShapeSpace = ShapeSpaceRecord{3840, 2160, 0, 0};
    measureContext.hasView = true;
    measureContext.zoom = 1.0;
    QRandomGenerator rng(7);
    QList<KvShape *> list;
    for (int i = 0; i < n; ++i) {
        KvShape *s = createShape(lineTypes[i % 4]);
        const QPointF a(rng.bounded(3700.0), rng.bounded(2000.0));
        s->setPoint(0, a);
        s->setPoint(1, a + QPointF(20 + rng.bounded(120.0), 20 + rng.bounded(120.0)));
        s->name = QStringLiteral("L%1").arg(i + 1);
        s->selected = false;
        list << s;
    }
    m.setShapes(list);
}

void BM_ShapeAt10000(benchmark::State &state)
{
    KvMeasureManager m;
    fill(m, 10000);
    // Regions and label rectangles are built once, as the first mouse moves do.
    m.shapeAt(QPointF(-50, -50));
    QRandomGenerator rng(5);
    for (auto _ : state) {
        const QPointF p(rng.bounded(3840.0), rng.bounded(2160.0));
        benchmark::DoNotOptimize(m.shapeAt(p));
    }
}
BENCHMARK(BM_ShapeAt10000)->Unit(benchmark::kMicrosecond);

// The cursor update of a mouse move: labels and outlines of every shape.
void BM_CursorUpdate10000(benchmark::State &state)
{
    KvMeasureManager m;
    fill(m, 10000);
    m.shapeAt(QPointF(-50, -50));
    QRandomGenerator rng(5);
    for (auto _ : state) {
        const QPointF p(rng.bounded(3840.0), rng.bounded(2160.0));
        m.onMouseMove(p);
    }
}
BENCHMARK(BM_CursorUpdate10000)->Unit(benchmark::kMicrosecond);

// Paints the 1,000-shape scene on a 3840 x 2160 image once per iteration;
// setUp adjusts the painter (scale, clip) before the shapes are drawn.
template <typename SetUp>
void paintScene(benchmark::State &state, SetUp setUp)
{
    KvMeasureManager m;
    fill(m, 1000);
    QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::gray);
    for (auto _ : state) {
        QPainter p(&image);
        setUp(p);
        m.paint(&p);
        p.end();
        benchmark::ClobberMemory();
    }
}

void BM_Paint1000(benchmark::State &state)
{
    paintScene(state, [](QPainter &) {});
}
BENCHMARK(BM_Paint1000)->Unit(benchmark::kMillisecond);

// The same scene under the canvas's zoom (percent): the painter scales image pixels
// to the screen, lines are one screen pixel wide, labels keep their screen size.
void BM_Paint1000Zoomed(benchmark::State &state)
{
    const double zoom = state.range(0) / 100.0;
    measureContext.zoom = zoom;
    paintScene(state, [zoom](QPainter &p) { p.scale(zoom, zoom); });
    measureContext.zoom = 1.0;
}
BENCHMARK(BM_Paint1000Zoomed)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// A repaint of a 400 x 300 area (the cursor's surroundings) of the full scene.
void BM_Paint1000Partial(benchmark::State &state)
{
    paintScene(state, [](QPainter &p) { p.setClipRect(QRect(1700, 900, 400, 300)); });
}
BENCHMARK(BM_Paint1000Partial)->Unit(benchmark::kMillisecond);

// The floor under BM_Paint1000: the same pixels with the fewest painter calls.
// lines 1: the lines only, antialiased, one pen, one call; 0: the same without
// antialiasing; -1: the labels only, pre-rendered images cropped to their text,
// one blit each.
void BM_PaintFloor1000(benchmark::State &state)
{
    KvMeasureManager m;
    fill(m, 1000);
    QVector<QLineF> lines;
    QVector<QPair<QPoint, QImage>> labels;
    for (KvShape *s : m.shapes()) {
        const QPointF a = s->controlPoint(0), b = s->controlPoint(1);
        lines << QLineF(a, b);
        for (const QPointF &d : qAsConst(s->decorationPoints))
            lines << QLineF(b, d);
        const QRect r = s->cachedLabelRect().toRect();
        QImage img(r.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter ip(&img);
        ip.setPen(s->labelColor);
        ip.setFont(s->font);
        ip.drawText(QRectF(QPointF(0, 0), r.size()), Qt::AlignLeft | Qt::AlignVCenter,
                    s->labelLine(KindLength, 0));
        ip.end();
        QRect used;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)))
                    used |= QRect(x, y, 1, 1);
        labels << qMakePair(r.topLeft() + used.topLeft(), img.copy(used));
    }
    QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::gray);
    const bool drawLines = state.range(0) >= 0;
    for (auto _ : state) {
        QPainter p(&image);
        if (drawLines) {
            p.setRenderHint(QPainter::Antialiasing, state.range(0) == 1);
            p.setPen(QPen(Qt::red, 1.0));
            p.drawLines(lines);
        } else {
            for (const auto &l : qAsConst(labels))
                p.drawImage(l.first, l.second);
        }
        p.end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintFloor1000)
    ->ArgName("lines")
    ->Arg(1)
    ->Arg(0)
    ->Arg(-1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
