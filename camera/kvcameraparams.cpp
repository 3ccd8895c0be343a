// Parameter persistence of every camera kind: the camera's group in the per-user
// settings store (written at close, read when the block is built) and the group
// "Camera" of a project file. Each run of values goes through one store object, which
// writes its file once.
#include "camera/kvcamera.h"

#include "base/settingsguard.h"
#include "base/settingshelpers.h"

#include <QSettings>

namespace {

const char projectGroup[] = "Camera";

} // namespace

void KvCamera::loadParamsFromSettings(const QString &group, CameraParamBlock *block)
{
    if (!block)
        return;
    QSettings store;
    const QByteArray g = group.toUtf8();
    for (int index : cameraSettingsOrder) {
        CameraParamEntry &e = (*block)[index];
        e.value =
            readSetting(store, g.constData(), cameraParamSettingsKey(index), e.value, e.min, e.max);
    }
}

void KvCamera::saveParamsToSettings(const QString &group)
{
    QSettings store;
    const QByteArray g = group.toUtf8();
    for (int index : cameraSettingsOrder)
        writeSetting(store, g.constData(), cameraParamSettingsKey(index),
                     currentParams[index].value);
}

void KvCamera::saveProject(const QString &path)
{
    // The toolkit reads an existing file before it writes it back: a damaged one
    // passes the guard first, and one it cannot make safe is not touched.
    if (!guardSideFile(path))
        return;
    QSettings ini(path, QSettings::IniFormat);
    // The preview resolution is never written: a project keeps the one in force.
    for (int index = ParamResSnap; index < CameraParamCount; ++index) {
        const char *key = cameraParamProjectKey(index);
        if (key && currentParams[index].valid)
            writeSetting(ini, projectGroup, key, currentParams[index].value);
    }
}

void KvCamera::loadProject(const QString &path)
{
    // A project file that cannot be read safely (the guard has told the user)
    // changes nothing, like a missing one.
    if (guardSideFile(path)) {
        QSettings ini(path, QSettings::IniFormat);
        for (int index = 0; index < CameraParamCount; ++index) {
            const char *key = cameraParamProjectKey(index);
            CameraParamEntry &e = currentParams[index];
            if (key && e.valid)
                e.value = readSetting(ini, projectGroup, key, e.value, e.min, e.max);
        }
    }
    applyParams(new CameraParamBlock(currentParams));
}
