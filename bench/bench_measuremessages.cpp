// A change message of one shape through the main window, with 100 to 10,000 lines
// in the current view: the current line's end point moves (as the line tool and a
// handle drag move it), the manager posts its change message, and the main window
// refreshes the table rows it concerns; then the event loop runs the table's
// and the canvas's repaint, and the main window's share alone. Beside them, at each
// size, the part that belongs to the changed shape alone: its record made and its
// row updated, with the table's repaint. Then a line added beside its table row
// alone. Run with
// --benchmark_enable_random_interleaving=true.

#include "guibenchmain.h"

#include "app/mainwindow.h"
#include "canvas/kvimageview.h"
#include "canvas/kvmeasureinfo.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/measuretypes.h"
#include "canvas/shapes/kvlineshapes.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <memory>

namespace {

void settle()
{
    QCoreApplication::processEvents();
}

// A shown main window whose image view holds n lines, the last one current.
struct Scene
{
    std::unique_ptr<MainWindow> window;
    KvMeasureManager *manager = nullptr;
    KvShape *current = nullptr;

    explicit Scene(int n)
    {
        window = std::make_unique<MainWindow>(nullptr);
        window->resize(1600, 1000);
        window->show();
        KvImageView *view = window->newImageView(false);
        window->addViewTab(view, QStringLiteral("bench.png"), 3840, 2160, 0.0, true, 0);
        manager = view->measureManager();
        QRandomGenerator rng(7);
        for (int i = 0; i < n; ++i) {
            auto *line = new KvArbLine;
            const QPointF a(rng.bounded(3700.0), rng.bounded(2000.0));
            line->setPoint(0, a);
            line->setPoint(1, a + QPointF(20 + rng.bounded(120.0), 20 + rng.bounded(120.0)));
            manager->insertShape(line, -1);
        }
        current = manager->current();
        settle();
    }
    QPointF nextEnd(int k) const { return current->points.at(0) + QPointF(50 + k % 2, 40); }
};

void BM_ChangeMessage(benchmark::State &state)
{
    Scene s(int(state.range(0)));
    int k = 0;
    for (auto _ : state) {
        s.manager->setControlPoint(s.current, 1, s.nextEnd(++k));
        settle();
    }
    state.counters["rows"] = s.window->measureInfo->rowCount();
}
BENCHMARK(BM_ChangeMessage)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The main window's share of the same message: the point set, the message handled
// (its walk over the shapes and the rows it refreshes), the table's repaint; the
// canvas does not repaint.
void BM_ChangeMessageWindow(benchmark::State &state)
{
    Scene s(int(state.range(0)));
    int k = 0;
    for (auto _ : state) {
        s.current->setPoint(1, s.nextEnd(++k));
        s.window->onRecvCustomMsg(MMsgChanged, -1);
        settle();
    }
}
BENCHMARK(BM_ChangeMessageWindow)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The reference: the changed shape's own share, its point set, its record made and
// its row updated.
void BM_ChangedRowAlone(benchmark::State &state)
{
    Scene s(int(state.range(0)));
    const int row = s.manager->indexOf(s.current);
    int k = 0;
    for (auto _ : state) {
        s.current->setPoint(1, s.nextEnd(++k));
        ShapeInfo info;
        s.current->toShapeInfo(row, &info);
        s.window->measureInfo->updateShapeRow(info);
        settle();
    }
}
BENCHMARK(BM_ChangedRowAlone)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A line added through the manager as the line tool adds it (named, listed, made
// current, its row inserted and selected, the canvas and table repainted), timed
// without taking it out again (untimed, so the size stays); beside it the table row
// alone inserted, with its repaint.
void BM_AddLine(benchmark::State &state)
{
    Scene s(int(state.range(0)));
    for (auto _ : state) {
        auto *line = new KvArbLine;
        line->setPoint(0, QPointF(100, 100));
        line->setPoint(1, QPointF(300, 200));
        s.manager->insertShape(line, -1);
        settle();
        // Taking it out redraws every shape once; that is not the add's cost.
        state.PauseTiming();
        s.manager->removeShape(line);
        settle();
        delete line;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddLine)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_AddRowAlone(benchmark::State &state)
{
    Scene s(int(state.range(0)));
    const int n = s.window->measureInfo->rowCount();
    KvArbLine line;
    line.setPoint(0, QPointF(100, 100));
    line.setPoint(1, QPointF(300, 200));
    line.name = QStringLiteral("L%1").arg(n + 1);
    ShapeInfo info;
    line.toShapeInfo(n, &info);
    info.row = -1;
    for (auto _ : state) {
        s.window->measureInfo->insertShapeRow(info);
        settle();
        state.PauseTiming();
        s.window->measureInfo->removeShapeRow(n);
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddRowAlone)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    return runWidgetBenchmarks(argc, argv);
}
