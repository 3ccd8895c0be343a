/*
 * Turns the results of three kinds of camera enumeration into uniform rows for the camera list.
 * The functions that call an enumeration entry fill the caller's table and number the rows by
 * table position, so a row's index leads back to its record while the table stays unchanged. The
 * overloads taking a binding only pass its entry on.
 */
#include "panels/camerarows.h"

#include "base/sdkbinding.h"

#include <algorithm>

QString deviceText(const char16_t *text)
{
    int n = 0;
    // The bound is tested before the unit is read, so a full field without a closing zero is not
    // read past its end.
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
    // The entry is given no capacity, so the table has its full size before the call and shrinks
    // to the found count afterwards.
    table.resize(KELVO_MAX_DEVICES);
    const unsigned found = std::min<unsigned>(enumCamera(table.data()), KELVO_MAX_DEVICES);
    table.resize(found);
    for (unsigned i = 0; i < found; ++i)
        rows.append(KVCamList{CameraKindKelvo, deviceText(table[i].displayName), int(i),
                              deviceText(table[i].id)});
    return rows;
}

QList<KVCamList> kelvoCameraRows(const SdkBinding &binding, std::vector<SdkDeviceRecord> &table)
{
    return kelvoCameraRows(binding.DllEnumCamera, table);
}

QString deviceText(const char *text, int size)
{
    int n = 0;
    while (n < size && text[n] != 0)
        ++n;
    return QString::fromUtf8(text, n);
}

QList<KVCamList> networkCameraRows(PFN_dorvi_Enum enumCamera, std::vector<NetDeviceRecord> &table)
{
    QList<KVCamList> rows;
    table.clear();
    if (!enumCamera)
        return rows;
    table.resize(NET_MAX_DEVICES);
    const int n = enumCamera(table.data(), NET_MAX_DEVICES);
    // The signed count is clamped at both ends: -1 gives 0 rows and 70 gives 64.
    const int found = std::max(0, std::min(n, NET_MAX_DEVICES));
    table.resize(size_t(found));
    for (int i = 0; i < found; ++i)
        rows.append(KVCamList{CameraKindNetwork, deviceText(table[size_t(i)].name, NET_DEVICE_TEXT),
                              i, deviceText(table[size_t(i)].id, NET_DEVICE_TEXT)});
    return rows;
}

QList<KVCamList> networkCameraRows(const SdkBinding &binding, std::vector<NetDeviceRecord> &table)
{
    return networkCameraRows(binding.dorvi_Enum, table);
}

QList<KVCamList> scmosCameraRows(const QVector<ScmosDeviceEntry> &entries)
{
    QList<KVCamList> rows;
    for (int i = 0; i < entries.size(); ++i)
        rows.append(
            KVCamList{CameraKindScmos, entries.at(i).friendlyName, i, entries.at(i).displayName});
    return rows;
}
