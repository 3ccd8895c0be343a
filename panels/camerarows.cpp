#include "panels/camerarows.h"

#include "base/sdkbinding.h"

#include <algorithm>

QString deviceText(const char16_t *text)
{
    int n = 0;
    while (n < KELVO_DEVICE_TEXT && text[n] != 0)
        ++n;
    return QString::fromUtf16(text, n);
}

QList<KVCamList> kelvoCameraRows(unsigned (*enumCamera)(SdkDeviceRecord *),
                                 std::vector<SdkDeviceRecord> &table)
{
    QList<KVCamList> rows;
    table.clear();
    if (!enumCamera)
        return rows;
    table.resize(KELVO_MAX_DEVICES);
    const unsigned found = std::min<unsigned>(enumCamera(table.data()), KELVO_MAX_DEVICES);
    table.resize(found);
    for (unsigned i = 0; i < found; ++i)
        rows.append(KVCamList{CameraKindKelvo, deviceText(table[i].displayName), int(i)});
    return rows;
}

QList<KVCamList> kelvoCameraRows(const SdkBinding &binding, std::vector<SdkDeviceRecord> &table)
{
    return kelvoCameraRows(binding.DllEnumCamera, table);
}
