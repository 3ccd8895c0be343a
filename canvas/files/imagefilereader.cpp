/*
 * Opens an image through checks that come before the costly decoding: readable, not empty, not
 * FITS, an allowed declared size. Both read overloads meet in decode, which gathers decoder
 * warnings through a process-wide message handler and a per-thread list. A TIFF that fails this
 * way gets a second try through TiffStripReader, and the first error is kept in case that try
 * gives no text of its own.
 */
#include "canvas/files/imagefilereader.h"

#include "base/i18n.h"
#include "canvas/files/tiffstripreader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>

#include <climits>

namespace {

// The toolkit's JPEG decoder tells damage it recovered from (a truncated or
// corrupt stream, filled up grey) only as a warning message. While a thread
// decodes, the warnings of that thread are kept; everything else goes on to the
// handler there was before.
thread_local QStringList *decoderWarnings = nullptr;
QtMessageHandler previousHandler = nullptr;

void keepDecoderWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (decoderWarnings && type == QtWarningMsg) {
        decoderWarnings->append(text);
        return;
    }
    if (previousHandler)
        previousHandler(type, context, text);
}

// Points the calling thread's sink at a list for the lifetime of the scope. The earlier pointer is
// put back at the end, so scopes can nest, but each must end on the thread that made it.
class WarningScope
{
public:
    explicit WarningScope(QStringList *sink)
    {
        static QMutex mutex;
        {
            QMutexLocker lock(&mutex);
            // Installed once for the process and left in place: a second installation could store
            // keepDecoderWarnings as its own previousHandler, and forwarding a message would then
            // recurse without end.
            static bool installed = false;
            if (!installed) {
                previousHandler = qInstallMessageHandler(keepDecoderWarnings);
                installed = true;
            }
        }
        m_previous = decoderWarnings;
        decoderWarnings = sink;
    }
    ~WarningScope() { decoderWarnings = m_previous; }

private:
    QStringList *m_previous;
};

QString shownName(const QString &path)
{
    return QFileInfo(path).fileName().toHtmlEscaped();
}

bool isTiffHeader(const QByteArray &head)
{
    // The lengths are given because both signatures hold a zero byte, where a plain literal would
    // end; the second would then match on MM alone.
    return head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4));
}

bool isFits(const QString &path, const QByteArray &head)
{
    // The suffix alone is enough, so a file named .fit is turned away whatever it holds.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("fits") || suffix == QLatin1String("fit") ||
           suffix == QLatin1String("fts") || head.startsWith("SIMPLE  =");
}

QString tooLargeText(const QString &name, const QSize &size)
{
    return i18nFormat("ids_openfail_toolarge",
                      {name, QString::number(size.width()), QString::number(size.height()),
                       QString::number(ImageFileReader::maxPixels / 1000000)});
}

// The declared size checked, then the image decoded, on any reader.
ImageFileReader::Result decode(QImageReader &reader, const QString &name)
{
    ImageFileReader::Result result;
    const QSize declared = reader.size();
    if (!declared.isValid()) {
        result.error = i18nFormat("ids_openfail_damaged", {name, reader.errorString()});
        return result;
    }
    if (!ImageFileReader::sizeAllowed(declared.width(), declared.height())) {
        result.error = tooLargeText(name, declared);
        return result;
    }
    QStringList warnings;
    {
        WarningScope scope(&warnings);
        result.image = reader.read();
    }
    if (result.image.isNull()) {
        result.error = i18nFormat("ids_openfail_damaged", {name, reader.errorString()});
        return result;
    }
    if (!warnings.isEmpty())
        result.warning = i18nFormat("ids_openwarn_damaged", {name, warnings.first()});
    return result;
}

} // namespace

bool ImageFileReader::sizeAllowed(qint64 width, qint64 height)
{
    // The side limit keeps a row of 8 bytes a pixel within an int and the product well inside
    // qint64. 10000 by 10000 is just allowed, 10001 by 10000 is not.
    if (width <= 0 || height <= 0 || width > INT_MAX / 8 || height > INT_MAX / 8)
        return false;
    return width * height <= maxPixels;
}

ImageFileReader::Result ImageFileReader::read(QIODevice *device, const QByteArray &format,
                                              const QString &name)
{
    QImageReader reader(device, format);
    return decode(reader, name.toHtmlEscaped());
}

ImageFileReader::Result ImageFileReader::read(const QString &path)
{
    Result result;
    const QString name = shownName(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = i18nFormat("ids_openfail_read", {name, file.errorString()});
        return result;
    }
    if (file.size() == 0) {
        result.error = i18nFormat("ids_openfail_empty", {name});
        return result;
    }
    // peek leaves the position at the start, where the image reader has to begin.
    const QByteArray head = file.peek(16);
    if (isFits(path, head)) {
        result.error = i18nFormat("ids_openfail_fits", {name});
        return result;
    }
    QImageReader reader(&file);
    // An unreadable file that is no TIFF still goes through decode to get its error text; an
    // unreadable TIFF goes straight to the strips.
    if (reader.canRead() || !isTiffHeader(head)) {
        result = decode(reader, name);
        if (!result.image.isNull() || !isTiffHeader(head))
            return result;
    }
    // A TIFF the toolkit cannot read may hold its picture as one JPEG stream in the
    // strips of its first frame.
    const QString firstError = result.error.isEmpty()
                                   ? i18nFormat("ids_openfail_damaged", {name, reader.errorString()})
                                   : result.error;
    file.close();
    TiffStripReader *strips = TiffStripReader::open(QFile::encodeName(path).constData());
    // The strip road needs its own size check, as decode may have been skipped. The sides are
    // widened before multiplying: in 32 bits, 65536 by 65536 would come out as 0 and pass.
    if (strips && !TiffStripReader::hasError(strips) &&
        qint64(strips->width) * qint64(strips->imageLength) > maxPixels) {
        result = Result();
        result.error = tooLargeText(name, QSize(int(qMin<uint32_t>(strips->width, INT_MAX)),
                                                int(qMin<uint32_t>(strips->imageLength, INT_MAX))));
        TiffStripReader::close(strips);
        return result;
    }
    QString stripError;
    // The plain file name is passed here, not the escaped one, since the device overload of read
    // escapes the name it is given.
    const QImage image = TiffStripReader::readJpegImage(strips, &stripError, QFileInfo(path).fileName());
    TiffStripReader::close(strips);
    result = Result();
    if (image.isNull())
        result.error = stripError.isEmpty() ? firstError : stripError;
    else
        result.image = image;
    return result;
}
