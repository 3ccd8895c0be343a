#pragma once

#include <QColor>
#include <QHash>
#include <QMap>
#include <QMetaType>
#include <QRect>
#include <QString>

// One inspection project as the panels and the control panel pass it on: the
// training rectangle in frame pixels (a null rectangle when not set), the path of
// its trained model file (empty when not set) and its image types with their
// colours.
struct projectInfo
{
    QRect saveRect;
    QString modelPath;
    QHash<QString, QColor> typeColours;
};

// Projects by name, in name order; a project's index is its position here.
using ProjectMap = QMap<QString, projectInfo>;

Q_DECLARE_METATYPE(projectInfo)
