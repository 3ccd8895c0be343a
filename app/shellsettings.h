#pragma once

#include "base/shelltypes.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QSettings;

// What the shell settings take from other parts of the program: the English names
// of the measurement-table columns (the "MeasureState_" keys, in column order) and
// the default line colour of each shape type.
struct ShellSettingsContext
{
    QStringList measureColumnNames;
    std::function<QColor(int)> defaultShapeColor;
};

// The persisted members of the main window. load() reads every key of the store's
// top level with its default and clamp; save() writes them back in a fixed order.
// The main window's geometry and dock state travel beside them as byte arrays.
struct ShellSettings
{
    static constexpr int shapeTypeCount = 25;

    QString defaultWorkDir;
    QString defaultImgFmt;
    QString settingLang;
    QList<bool> measureColumnStates;
    QList<ShapeDefaults> shapeDefaults;
    QList<Calibration> calibrations;
    bool measureWithLayer = true;
    int panelWidth = 0;
    int calibrationIndex = 1;
    int panelArea = 1;
    SaveNamingRule imageSaveRule;
    SaveNamingRule videoSaveRule;
    TriggerIoOptions triggerIo;
    AutoEdgeSettings autoEdge;
    StitchSettings stitch;
    int triggerShowMode = 0;

    // Fills every member from the store. geometry and windowState, when given,
    // receive the stored bytes (empty when absent).
    void load(QSettings &store, const ShellSettingsContext &context, QByteArray *geometry = nullptr,
              QByteArray *windowState = nullptr);
    // Writes every key, the arrays after removing their old entries.
    void save(QSettings &store, const ShellSettingsContext &context, const QByteArray &geometry,
              const QByteArray &windowState) const;

    // The built-in entry of one shape type.
    static ShapeDefaults builtInShapeDefaults(int type, const ShellSettingsContext &context);
};
