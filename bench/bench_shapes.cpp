// Hit-testing the shape under the cursor among 10,000 shapes, and painting shapes
// onto a 3840 x 2160 view: lines, and every drawable type mixed, at zoom 1 and at
// the zoom that fits the image into a 1920 x 1080 canvas, beside floors that paint
// the same lines and label texts with the fewest painter calls; the fitted paint
// at 100 to 10,000 shapes beside its floor at each size.

#include "canvas/kvcommand.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/measuretypes.h"
#include "canvas/shapes/kvshape.h"
#include "canvas/shapes/shapefactory.h"

#include <QLineF>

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

// The points of one shape of each drawable type, around an origin, 20 to 140 pixels
// across as in fill.
const QList<QList<QPointF>> mixedTemplates = {
    {{0, 0}, {70, 40}},                      // rectangle
    {{0, 0}, {80, 50}},                      // ellipse
    {{0, 0}, {60, 10}, {30, 70}, {-10, 40}}, // polygon
    {{0, 0}, {90, 0}},                       // horizontal line
    {{0, 0}, {0, 80}},                       // vertical line
    {{0, 0}, {70, 50}},                      // line
    {{0, 0}, {80, 40}},                      // arrow
    {{20, 20}},                              // point
    {{0, 40}, {30, 0}, {70, 30}},            // angle
    {{0, 0}, {50, 10}, {70, -10}, {80, 60}}, // four-point angle
    {{0, 0}, {80, 20}, {0, 40}, {80, 60}},   // parallel
    {{0, 0}, {80, 0}, {0, 15}, {80, 15}, {0, 60}, {80, 60}, {0, 75}, {80, 75}},
    {{0, 0}, {90, 30}, {30, 70}},                                       // perpendicular
    {{0, 0}, {90, 0}, {40, -20}, {40, 50}},                             // four-point perpendicular
    {{40, 40}, {70, 40}},                                               // circle
    {{0, 20}, {60, 40}},                                                // two-point circle
    {{0, 30}, {30, 0}, {60, 30}},                                       // three-point circle
    {{0, 0}, {10, 8}, {25, 5}, {40, 20}, {55, 15}, {70, 30}, {90, 25}}, // curve
    {{40, 40}, {75, 40}, {40, 20}},                                     // annulus
    {{20, 20}, {35, 20}, {90, 30}, {100, 30}},                          // two circles
    {{0, 20}, {20, 0}, {40, 20}, {70, 20}, {90, 0}, {110, 20}},         // two three-point circles
    {{0, 40}, {40, 0}, {80, 40}},                                       // arc
    {{0, 0}, {100, 30}},                                                // text
    {{50, 20}},                                                         // scale bar
};

// A manager holding n shapes of every drawable type in turn (or of one type when
// only is 0 or more), spread as fill does.
void fillMixed(KvMeasureManager &m, int n, int only = -1)
{
    ShapeSpace = ShapeSpaceRecord{3840, 2160, 0, 0};
    measureContext.hasView = true;
    measureContext.zoom = 1.0;
    QRandomGenerator rng(7);
    QList<KvShape *> list;
    for (int i = 0; i < n; ++i) {
        const int type = only >= 0 ? only : i % mixedTemplates.size();
        KvShape *s = createShape(type);
        if (type == ShapeScaleBar)
            dynamic_cast<KvScaleLength *>(s)->setBar(60 + rng.bounded(60.0), 1);
        const QPointF origin(20 + rng.bounded(3660.0), 30 + rng.bounded(1980.0));
        const double scale = 0.5 + rng.bounded(1.0);
        const QList<QPointF> &pts = mixedTemplates.at(type);
        for (int k = 0; k < pts.size(); ++k)
            s->setPoint(k, origin + pts.at(k) * scale);
        if (type == ShapeText)
            s->setText(QStringLiteral("T%1").arg(i));
        s->name = QStringLiteral("S%1").arg(i + 1);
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

// The same among 10,000 shapes of every drawable type.
void BM_ShapeAt10000Mixed(benchmark::State &state)
{
    KvMeasureManager m;
    fillMixed(m, 10000);
    m.shapeAt(QPointF(-50, -50));
    QRandomGenerator rng(5);
    for (auto _ : state) {
        const QPointF p(rng.bounded(3840.0), rng.bounded(2160.0));
        benchmark::DoNotOptimize(m.shapeAt(p));
    }
}
BENCHMARK(BM_ShapeAt10000Mixed)->Unit(benchmark::kMicrosecond);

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
template <typename SetUp> void paintScene(benchmark::State &state, SetUp setUp)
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

// The canvas's paint of the 3840 x 2160 image fitted into a 1920 x 1080 canvas:
// zoom 0.5 about the centre, the paint offset at minus the image centre, clipped to
// the image, antialiasing on. fillScene fills the manager.
template <typename Fill> void paintFitted(benchmark::State &state, Fill fillScene)
{
    KvMeasureManager m;
    fillScene(m);
    const double zoom = 0.5;
    measureContext.zoom = zoom;
    const QPoint c(1919, 1079);
    ShapeSpace.offsetX = -c.x();
    ShapeSpace.offsetY = -c.y();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::gray);
    auto paintOnce = [&] {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(959, 539);
        p.scale(zoom, zoom);
        p.setClipRect(QRect(-c, QSize(3840, 2160)));
        m.paint(&p);
        p.end();
    };
    // The first paint lays the labels out, as the canvas's first paint does.
    paintOnce();
    for (auto _ : state) {
        paintOnce();
        benchmark::ClobberMemory();
    }
    state.counters["labelMB"] = KvShape::labelPictureMemory() / 1048576.0;
    measureContext.zoom = 1.0;
    ShapeSpace.offsetX = ShapeSpace.offsetY = 0;
}

void BM_Paint1000Fit(benchmark::State &state)
{
    paintFitted(state, [](KvMeasureManager &m) { fill(m, 1000); });
}
BENCHMARK(BM_Paint1000Fit)->Unit(benchmark::kMillisecond);

void BM_Paint1000MixedFit(benchmark::State &state)
{
    paintFitted(state, [](KvMeasureManager &m) { fillMixed(m, 1000); });
}
BENCHMARK(BM_Paint1000MixedFit)->Unit(benchmark::kMillisecond);

// Each type alone, for telling where the mixed scene's time goes.
void BM_Paint1000OneTypeFit(benchmark::State &state)
{
    const int type = int(state.range(0));
    paintFitted(state, [type](KvMeasureManager &m) { fillMixed(m, 1000, type); });
}
BENCHMARK(BM_Paint1000OneTypeFit)
    ->ArgName("type")
    ->DenseRange(0, 23)
    ->Unit(benchmark::kMillisecond);

void BM_Paint1000Mixed(benchmark::State &state)
{
    KvMeasureManager m;
    fillMixed(m, 1000);
    QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::gray);
    for (auto _ : state) {
        QPainter p(&image);
        m.paint(&p);
        p.end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Paint1000Mixed)->Unit(benchmark::kMillisecond);

// The floor at fit zoom: 1,000 plain lines of the same spread in one pen and one
// call, antialiased as the canvas paints.
void BM_PaintFloorLines1000Fit(benchmark::State &state)
{
    KvMeasureManager m;
    fill(m, 1000);
    QVector<QLineF> lines;
    for (KvShape *s : m.shapes())
        lines << QLineF(s->controlPoint(0), s->controlPoint(1)).translated(-1919, -1079);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::gray);
    for (auto _ : state) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(959, 539);
        p.scale(0.5, 0.5);
        p.setPen(QPen(Qt::red, 2.0));
        p.drawLines(lines);
        p.end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintFloorLines1000Fit)->Unit(benchmark::kMillisecond);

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


// ---- paint cost against the floor, by scene size ----
//
// The canvas's paint of the 3840 x 2160 image fitted into a 1920 x 1080 canvas
// (zoom 0.5) with 100 to 10,000 shapes, lines or every type mixed, beside the floor
// of the same scene: the shapes' segments in one drawLines call and their label
// texts blitted from pictures made beforehand at screen resolution, cropped to
// the text. Run with --benchmark_enable_random_interleaving=true.

enum SceneKind
{
    SceneLines = 0,
    SceneMixed = 1
};

void fillScene(KvMeasureManager &m, int kind, int n)
{
    if (kind == SceneLines)
        fill(m, n);
    else
        fillMixed(m, n);
}

// The label lines a shape shows (one per shown measurement), as the floor draws
// them.
QStringList floorLabelTexts(const KvShape *s)
{
    static const QPair<int, int> bitKinds[] = {{BitWidth, KindWidth},       {BitRadius, KindRadius},
                                               {BitDistance, KindDistance}, {BitAngle, KindAngle},
                                               {BitPosition, KindPosition}, {BitLength, KindLength},
                                               {BitAxes, KindAxisA},        {BitArea, KindArea},
                                               {BitPerimeter, KindPerimeter}};
    QStringList out;
    for (const auto &bk : bitKinds)
        if (s->shownBits & bk.first)
            out << s->labelLine(bk.second, 0);
    return out;
}

struct Floor
{
    QVector<QLineF> lines; // image pixels plus the paint offset
    QVector<QPair<QPoint, QImage>> labels; // device pixels
};

// The floor of a scene, painted as paintFitted paints it.
Floor makeFloor(KvMeasureManager &m)
{
    Floor f;
    const double zoom = 0.5;
    const QTransform t = QTransform().translate(959, 539).scale(zoom, zoom);
    const QPointF off(-1919, -1079);
    for (KvShape *s : m.shapes()) {
        for (int i = 1; i < s->points.size(); ++i)
            f.lines << QLineF(s->points.at(i - 1), s->points.at(i)).translated(off);
        if (s->points.size() == 1)
            f.lines << QLineF(s->points.at(0), s->points.at(0) + QPointF(4, 4)).translated(off);
        const QStringList texts = floorLabelTexts(s);
        const QRect r = t.mapRect(s->cachedLabelRect().translated(off)).toAlignedRect();
        if (texts.isEmpty() || r.isEmpty())
            continue;
        QImage img(r.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter ip(&img);
        ip.setPen(s->labelColor);
        QFont font = s->font;
        font.setPointSizeF(font.pointSizeF() * zoom);
        ip.setFont(font);
        const double lh = r.height() / double(texts.size());
        for (int i = 0; i < texts.size(); ++i)
            ip.drawText(QRectF(0, r.height() - (i + 1) * lh, r.width(), lh),
                        Qt::AlignLeft | Qt::AlignVCenter, texts.at(i));
        ip.end();
        int x0 = img.width(), x1 = -1, y0 = img.height(), y1 = -1;
        for (int y = 0; y < img.height(); ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0, w = img.width(); x < w; ++x) {
                if (qAlpha(row[x])) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = y;
                }
            }
        }
        if (x1 >= x0)
            f.labels << qMakePair(r.topLeft() + QPoint(x0, y0),
                                  img.copy(QRect(QPoint(x0, y0), QPoint(x1, y1))));
    }
    return f;
}

void BM_PaintFit(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const int n = int(state.range(1));
    paintFitted(state, [kind, n](KvMeasureManager &m) { fillScene(m, kind, n); });
    state.counters["shapes"] = n;
}

void BM_PaintFloorFit(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const int n = int(state.range(1));
    KvMeasureManager m;
    fillScene(m, kind, n);
    measureContext.zoom = 0.5;
    ShapeSpace.offsetX = -1919;
    ShapeSpace.offsetY = -1079;
    // Label rectangles at the fitted zoom, as the shapes lay them out there.
    for (KvShape *s : m.shapes())
        s->syncLabelFont();
    const Floor f = makeFloor(m);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::gray);
    for (auto _ : state) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.save();
        p.translate(959, 539);
        p.scale(0.5, 0.5);
        p.setPen(QPen(Qt::red, 2.0));
        p.drawLines(f.lines);
        p.restore();
        for (const auto &l : f.labels)
            p.drawImage(l.first, l.second);
        p.end();
        benchmark::ClobberMemory();
    }
    measureContext.zoom = 1.0;
    ShapeSpace.offsetX = ShapeSpace.offsetY = 0;
    state.counters["shapes"] = n;
    // The floor's label pictures, beside the program's labelMB.
    double bytes = 0;
    for (const auto &l : f.labels)
        bytes += l.second.sizeInBytes();
    state.counters["labelMB"] = bytes / 1048576.0;
}

void sceneSizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"mixed", "shapes"});
    for (int kind : {SceneLines, SceneMixed})
        for (int n : {100, 1000, 3000, 10000})
            b->Args({kind, n});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_PaintFit)->Apply(sceneSizes);
BENCHMARK(BM_PaintFloorFit)->Apply(sceneSizes);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
