#pragma once

#include "panels/kvcamlist.h"

#include "camera/directshow/scmosdeviceentry.h"
#include "dorvi.h"
#include "kelvo.h"

#include <QList>
#include <QVector>

#include <vector>

struct SdkBinding;

// Rows of the camera library's cameras for KvCamListPanel::refresh. enumCamera fills
// table (resized to the number found, never beyond KELVO_MAX_DEVICES); each row is
// {kind 1, display name, its index in table}. A null entry gives no rows.
//
//   std::vector<SdkDeviceRecord> devices;
//   camList->refresh({[&] { return kelvoCameraRows(*sdkBinding, devices); }, ...});
QList<KVCamList> kelvoCameraRows(unsigned (*enumCamera)(SdkDeviceRecord *),
                                 std::vector<SdkDeviceRecord> &table);
QList<KVCamList> kelvoCameraRows(const SdkBinding &binding, std::vector<SdkDeviceRecord> &table);

// Rows of the network cameras: enumCamera fills table (resized to the number found,
// never beyond NET_MAX_DEVICES); each row is {kind 2, the record's UTF-8 name, its
// index}. A null entry or a count of 0 or less gives no rows.
constexpr int NET_MAX_DEVICES = 64;
QList<KVCamList> networkCameraRows(PFN_dorvi_Enum enumCamera, std::vector<NetDeviceRecord> &table);
QList<KVCamList> networkCameraRows(const SdkBinding &binding, std::vector<NetDeviceRecord> &table);

// Rows of the video-class cameras: {kind 3, the entry's friendly name, its index}.
QList<KVCamList> scmosCameraRows(const QVector<ScmosDeviceEntry> &entries);

// A record text of at most KELVO_DEVICE_TEXT units, ending at its first zero.
QString deviceText(const char16_t *text);
// An 8-bit record text of at most size bytes, ending at its first zero, as UTF-8.
QString deviceText(const char *text, int size);
