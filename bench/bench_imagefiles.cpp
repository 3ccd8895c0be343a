// Saving a 20 MP still as PNG and as TIFF through the program's image file writer,
// beside the same pixels written with libpng and libtiff directly at the same
// settings (PNG: zlib level, the sub filter; TIFF: uncompressed strips of the
// same size), all to files in the temporary folder. Run with
// --benchmark_enable_random_interleaving=true. The PNG reference also runs at
// other zlib levels, with the file sizes as counters, to show the level chosen.
#include "canvas/files/imagefilewriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int stillWidth = 5472;
constexpr int stillHeight = 3648;

// A camera still: smooth light over the field with a few levels of sensor noise.
const QImage &still()
{
    static const QImage image = [] {
        QImage im(stillWidth, stillHeight, QImage::Format_RGB888);
        QRandomGenerator rng(7);
        for (int y = 0; y < stillHeight; ++y) {
            uchar *line = im.scanLine(y);
            for (int x = 0; x < stillWidth; ++x) {
                const int base = 60 + (x * 120) / stillWidth + (y * 60) / stillHeight;
                for (int c = 0; c < 3; ++c)
                    line[x * 3 + c] = uchar(std::clamp(base + c * 10 + int(rng.bounded(9)) - 4, 0, 255));
            }
        }
        return im;
    }();
    return image;
}

QString tempPath(const char *name)
{
    return QDir::temp().filePath(QString::fromLatin1(name));
}

qint64 fileSize(const QString &path)
{
    return QFile(path).size();
}

void BM_SavePng(benchmark::State &state)
{
    const QImage &image = still();
    const QString path = tempPath("bench_still.png");
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageFileWriter::save(path, image, 0));
    state.counters["MB"] = double(fileSize(path)) / 1e6;
    QFile::remove(path);
}
BENCHMARK(BM_SavePng)->Unit(benchmark::kMillisecond)->UseRealTime();

void writePngDirect(const QImage &image, const char *path, int level, int filters)
{
    FILE *f = std::fopen(path, "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_compression_level(png, level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(image.constScanLine(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

void BM_LibpngDirect(benchmark::State &state)
{
    const QImage &image = still();
    const QString path = tempPath("bench_still_ref.png");
    const QByteArray local = QFile::encodeName(path);
    for (auto _ : state)
        writePngDirect(image, local.constData(), int(state.range(0)),
                       state.range(1) ? PNG_ALL_FILTERS : PNG_FILTER_SUB);
    state.counters["MB"] = double(fileSize(path)) / 1e6;
    QFile::remove(path);
}
// Arguments: zlib level, all filters (1) or the sub filter alone (0). The first
// is the program's setting.
BENCHMARK(BM_LibpngDirect)
    ->Args({ImageFileWriter::pngCompressionLevel, 0})
    ->Args({ImageFileWriter::pngCompressionLevel, 1})
    ->Args({3, 0})
    ->Args({6, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The still saved by the writer to a file of the given name; argument 1: with a
// measurement record of 8 kB, as a still with shapes is saved.
void saveStill(benchmark::State &state, const char *name)
{
    const QImage &image = still();
    const QString path = tempPath(name);
    const QByteArray note = state.range(0) ? QByteArray(8192, 'm') : QByteArray();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageFileWriter::save(path, image, 0, note));
    state.counters["MB"] = double(fileSize(path)) / 1e6;
    QFile::remove(path);
}

void BM_SaveTiff(benchmark::State &state)
{
    saveStill(state, "bench_still.tif");
}
BENCHMARK(BM_SaveTiff)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// JPEG through the toolkit's encoder at quality 100, as the writer saves it.
void BM_SaveJpeg(benchmark::State &state)
{
    saveStill(state, "bench_still.jpg");
}
BENCHMARK(BM_SaveJpeg)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibtiffDirect(benchmark::State &state)
{
    const QImage &image = still();
    const QString path = tempPath("bench_still_ref.tif");
    const QByteArray local = QFile::encodeName(path);
    const uint32_t rows = uint32_t((256 * 1024) / (image.width() * 3));
    for (auto _ : state) {
        TIFF *t = TIFFOpen(local.constData(), "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE));
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows);
        for (int y = 0; y < image.height(); ++y)
            TIFFWriteScanline(t, const_cast<uchar *>(image.constScanLine(y)), uint32_t(y), 0);
        TIFFClose(t);
    }
    state.counters["MB"] = double(fileSize(path)) / 1e6;
    QFile::remove(path);
}
BENCHMARK(BM_LibtiffDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    still();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
