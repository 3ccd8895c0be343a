/*
 * Defines the base enumerator's destructor and a hotplug slot that ignores its arguments.
 */
#include "camera/directshow/kvscmoscamera.h"

KVSCMOSCAMERA::~KVSCMOSCAMERA() = default;

void KVSCMOSCAMERA::onUVCCamHotplug(QVector<QString>, QVector<QString>) {}
