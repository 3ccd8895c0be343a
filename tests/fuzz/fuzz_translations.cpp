// Translation files are outside input: any bytes must leave the reader with a
// clear answer (entries or "not well-formed"), never a crash or a deep stack.
#include "base/i18n.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QList<QPair<QString, QString>> entries;
    readI18nEntries(&buffer, &entries);
    return 0;
}
