#pragma once

#include <QMetaType>
#include <QString>

// Kind of a camera-list row.
enum CameraKind
{
    CameraKindNone = 0,    // the row shown when no camera is found; not clickable
    CameraKindKelvo = 1,   // a camera of the camera library
    CameraKindNetwork = 2, // a network camera
    CameraKindScmos = 3,   // a DirectShow sCMOS camera
};

// One camera-list item, passed by value in signals. index points into the device
// table of its kind (0 for the no-device row). id is the device's own identity in
// its enumeration record (the camera library's and the network library's device
// id, the video-class display name): two cameras of one model share a name, never
// an id. Empty for the no-device row.
struct KVCamList
{
    int kind = CameraKindNone;
    QString name;
    int index = 0;
    QString id;
};
Q_DECLARE_METATYPE(KVCamList)
