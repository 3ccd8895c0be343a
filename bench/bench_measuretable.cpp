// The measurement table at 100, 1,000 and 10,000 rows: inserting a row at the end
// (and taking it out again, so the size stays), updating a row in the middle, and
// removing a row in the middle (and putting it back), each followed by the
// table's own layout and paint as the event loop runs them. Beside them the same
// at each size for a plain table of 20 text items a row, Qt's own table doing the
// least a row can cost. Run with --benchmark_enable_random_interleaving=true.

#include "guibenchmain.h"

#include "canvas/kvmeasureinfo.h"
#include "canvas/measuretypes.h"
#include "canvas/shapes/kvlineshapes.h"

#include <QCoreApplication>
#include <QTableWidget>

#include <malloc.h>

namespace {

ShapeInfo lineRecord(int row)
{
    KvArbLine line;
    line.setPoint(0, QPointF(10 + row % 500, 20 + row % 300));
    line.setPoint(1, QPointF(100 + row % 700, 30 + row % 400));
    line.name = QStringLiteral("L%1").arg(row + 1);
    ShapeInfo info;
    line.toShapeInfo(row, &info);
    return info;
}

void settle()
{
    QCoreApplication::processEvents();
}

long heapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return long(m.uordblks + m.hblkhd);
}

// A shown table of n rows.
struct Table
{
    KvMeasureInfo info;
    explicit Table(int n)
    {
        ShapeSpace = ShapeSpaceRecord{3840, 2160, 0, 0};
        info.resize(1600, 500);
        info.show();
        for (int i = 0; i < n; ++i)
            info.insertShapeRow(lineRecord(i));
        settle();
    }
};

void BM_TableInsert(benchmark::State &state)
{
    const int n = int(state.range(0));
    const long before = heapBytes();
    Table t(n);
    state.counters["bytesPerRow"] = double(heapBytes() - before) / n;
    ShapeInfo info = lineRecord(n);
    info.row = -1;
    for (auto _ : state) {
        t.info.insertShapeRow(info);
        settle();
        t.info.removeShapeRow(n);
        settle();
    }
}
BENCHMARK(BM_TableInsert)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_TableUpdate(benchmark::State &state)
{
    const int n = int(state.range(0));
    Table t(n);
    ShapeInfo info = t.info.shapeInfoAt(n / 2);
    info.row = n / 2;
    int k = 0;
    for (auto _ : state) {
        info.name = QStringLiteral("moved %1").arg(++k % 100);
        info.end += QPointF(1, 0);
        t.info.updateShapeRow(info);
        settle();
    }
}
BENCHMARK(BM_TableUpdate)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_TableRemove(benchmark::State &state)
{
    const int n = int(state.range(0));
    Table t(n);
    ShapeInfo info = t.info.shapeInfoAt(n / 2);
    info.row = n / 2;
    for (auto _ : state) {
        t.info.removeShapeRow(n / 2);
        settle();
        t.info.insertShapeRow(info);
        settle();
    }
}
BENCHMARK(BM_TableRemove)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The reference: a plain table of 20 text items a row, a row inserted at the end
// and removed again.
void BM_PlainTableInsert(benchmark::State &state)
{
    const int n = int(state.range(0));
    QTableWidget table(0, 20);
    table.resize(1600, 500);
    table.show();
    auto fillRow = [&table](int row) {
        for (int c = 0; c < 20; ++c)
            table.setItem(row, c, new QTableWidgetItem(QStringLiteral("%1.%2").arg(row).arg(c)));
    };
    for (int i = 0; i < n; ++i) {
        table.insertRow(i);
        fillRow(i);
    }
    settle();
    for (auto _ : state) {
        table.insertRow(n);
        fillRow(n);
        settle();
        table.removeRow(n);
        settle();
    }
}
BENCHMARK(BM_PlainTableInsert)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
