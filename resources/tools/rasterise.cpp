// Renders SVG drawings into the PNG and BMP files of the resource tree.
// Usage: ostrel_rasterise SOURCE.svg OUTPUT.(png|bmp) WIDTH HEIGHT [...]
// BMP output is drawn on white, as that format carries no transparency.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() % 4 != 0) {
        std::fprintf(stderr, "usage: ostrel_rasterise SOURCE OUTPUT WIDTH HEIGHT ...\n");
        return 2;
    }
    for (int i = 0; i < args.size(); i += 4) {
        QSvgRenderer renderer(args.at(i));
        if (!renderer.isValid()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(i)));
            return 1;
        }
        const QString out = args.at(i + 1);
        const bool opaque = out.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive);
        QImage image(args.at(i + 2).toInt(), args.at(i + 3).toInt(),
                     opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        image.fill(opaque ? Qt::white : Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        if (opaque)
            image = image.convertToFormat(QImage::Format_RGB888);
        if (!image.save(out)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}
