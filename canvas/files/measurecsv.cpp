#include "canvas/files/measurecsv.h"

#include "canvas/kvcanvasservices.h"
#include "canvas/measureunits.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {
const QString lineEnd = QStringLiteral("\r\n");

bool isZero(QPointF p)
{
    return p.x() == 0.0 && p.y() == 0.0;
}

// The length text of a record: a number, or the pair of lengths that the shape
// record already writes as one quoted cell ("a,b"); any other text (typed in the
// property dialog) is an ordinary text cell.
QString lengthCell(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')) &&
        !text.mid(1, text.size() - 2).contains(QLatin1Char('"')))
        return text;
    return csvTextCell(text);
}
} // namespace

QString csvNumberCell(double value)
{
    if (value < 0)
        return QString();
    return QString::number(value, 'f', 2);
}

QString csvPointCell(QPointF p)
{
    if (isZero(p))
        return QString();
    return QStringLiteral("\"(%1,%2)\"")
        .arg(QString::number(p.x(), 'f', 2), QString::number(p.y(), 'f', 2));
}

QString csvTextCell(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    bool quote = false;
    for (const QChar c : text)
        quote = quote || special.contains(c);
    if (!quote)
        return text;
    QString out = text;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString csvRow(const ShapeInfo &info)
{
    const QStringList cells = {csvTextCell(shapeKindName(info.type)),
                               csvTextCell(info.name),
                               csvTextCell(info.text),
                               csvPointCell(info.center),
                               csvPointCell(info.start),
                               csvPointCell(info.end),
                               csvNumberCell(info.diameter),
                               csvNumberCell(info.perimeter),
                               csvNumberCell(info.area),
                               lengthCell(info.lengthText),
                               csvNumberCell(info.angle),
                               csvNumberCell(info.distance),
                               csvNumberCell(info.width)};
    return cells.join(QLatin1Char(','));
}

QString csvHeaderLine()
{
    QStringList titles = csvHeaderColumns(true);
    if (titles.size() > 2)
        titles.removeAt(2); // the label column is not exported
    for (QString &t : titles)
        t = csvTextCell(t);
    return titles.join(QLatin1Char(','));
}

QString measurementCsv(const QList<ShapeInfo> &rows)
{
    QString text = csvHeaderLine() + lineEnd;
    for (const ShapeInfo &info : rows)
        if (info.visible)
            text += csvRow(info) + lineEnd;
    return text;
}

bool writeMeasurementCsv(const QString &path, const QList<ShapeInfo> &rows)
{
    // Written aside and renamed over the old file, so a failed write leaves the old
    // content, and a shorter file leaves no trace of a longer one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(measurementCsv(rows).toUtf8());
    return file.commit();
}

bool exportMeasurementCsv(QWidget *parent, const QList<ShapeInfo> &rows)
{
    KvCanvasServices &services = KvCanvasServices::instance();
    // Described, so that the dialog's type list does not stand empty with the
    // filter details hidden.
    QString filter = QStringLiteral("CSV (*.csv)");
    const QString path =
        services.saveFileDialog(parent, services.defaultWorkDir(), filter, &filter);
    if (path.isEmpty() || !writeMeasurementCsv(path, rows))
        return false;
    services.setDefaultWorkDir(QFileInfo(path).absolutePath());
    return true;
}
