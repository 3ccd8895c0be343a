#pragma once

#include "base/sdkbinding.h"

#include <QByteArray>
#include <QString>

// The start-up road of the binding table: loads the libraries by name from the
// program folder and resolves every entry once.

// Loads the camera, network-camera and accessory libraries from the program
// folder and resolves their entries into binding. True only when both camera
// libraries loaded and both export DllPrefix; the accessory library is optional.
bool bindSdkLibraries(SdkBinding *binding);
// The same from another folder (tests).
bool bindSdkLibraries(SdkBinding *binding, const QString &folder);

// prefix + "_" + suffix, of any length.
QByteArray sdkEntryName(const QByteArray &prefix, const char *suffix);
