#pragma once

#include "panels/kvcamlist.h"

#include "kelvo.h"

#include <QList>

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

// A record text of at most KELVO_DEVICE_TEXT units, ending at its first zero.
QString deviceText(const char16_t *text);
