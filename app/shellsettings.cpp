/*
 * Moves the shell's persistent options between memory and a QSettings store. load supplies
 * defaults for missing values and repairs some of what it reads: the panel width is clamped, a
 * rejected language code becomes def and unusable colours fall back. save writes the same keys,
 * taking the window geometry and state from its caller, and rewrites the two arrays from scratch.
 * Both should be given the same column names, since the keys of the column flags are built from
 * them.
 */
#include "app/shellsettings.h"

#include "base/appglobals.h"
#include "base/i18n.h"
#include "base/settingsguard.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

namespace {

// The key suffixes of the two save rules; the video counter key keeps the
// spelling that stored settings already use.
struct RuleKeys
{
    const char *path, *subPath, *prefix, *rules, *number, *inc, *type;
};
// Filled by position, so the order must follow the members of RuleKeys; two swapped strings would
// still compile but store one field under the other's key.
const RuleKeys imageKeys = {"SavePath_Image",  "SaveSubPath_Image", "SavePrefix_Image",
                            "SaveRules_Image", "SaveNumber_Image",  "SaveInc_Image",
                            "SaveType_Image"};
const RuleKeys videoKeys = {"SavePath_Video",  "SaveSubPath_Video", "SavePrefix_Video",
                            "SaveRules_Video", "SaveNumber_Vudeo",  "SaveInc_Video",
                            "SaveType_Video"};

// The stored fields of the trigger and IO options, in store order.
const struct
{
    // The member pointer ties a key to its field, so load and save walk the same table and a new
    // option needs just one row.
    const char *key;
    int32_t TriggerIoOptions::*field;
} triggerKeys[] = {
    {"DebouncerTime_ISO", &TriggerIoOptions::debouncerIso},
    {"DebouncerTime_G0", &TriggerIoOptions::debouncerGpio},
    {"TriggerDelay", &TriggerIoOptions::triggerDelay},
    {"StrobeDelayTime", &TriggerIoOptions::strobeDelay},
    {"StrobeDuration", &TriggerIoOptions::strobeDuration},
    {"CounterValue", &TriggerIoOptions::counterValue},
    {"UserValue", &TriggerIoOptions::userValue},
};

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

QString standardFolder(QStandardPaths::StandardLocation location)
{
    // writableLocation returns an empty string when it finds no such folder. The home folder then
    // keeps the default save path from being empty, which nextFilePath refuses when there is no
    // dated sub-folder.
    const QString folder = QStandardPaths::writableLocation(location);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

// The defaults describe a counter rule, so with an empty store the first image stem is 0001 and
// the type .jpg, or .mp4 for video. They stand in for missing keys only: a stored text that is no
// number becomes 0 through toInt, which for the rules field means a timestamp.
SaveNamingRule readRule(QSettings &s, const RuleKeys &k, const QString &defaultPath)
{
    SaveNamingRule r;
    r.path = s.value(key(k.path), defaultPath).toString();
    r.subPath = s.value(key(k.subPath), 0).toInt();
    r.prefix = s.value(key(k.prefix), QString()).toString();
    r.rules = s.value(key(k.rules), 4).toInt();
    r.number = s.value(key(k.number), 1).toInt();
    r.inc = s.value(key(k.inc), 1).toInt();
    r.type = s.value(key(k.type), 0).toInt();
    return r;
}

void writeRule(QSettings &s, const RuleKeys &k, const SaveNamingRule &r)
{
    s.setValue(key(k.path), r.path);
    s.setValue(key(k.subPath), r.subPath);
    s.setValue(key(k.prefix), r.prefix);
    s.setValue(key(k.rules), r.rules);
    s.setValue(key(k.number), r.number);
    s.setValue(key(k.inc), r.inc);
    s.setValue(key(k.type), r.type);
}

// A colour the program can paint with: one of the toolkit's colour specs, with
// finite components (a damaged file can name any colour model number or any float).
bool usableColor(const QColor &c)
{
    // The first four specs hold integer components, which cannot be infinite or NaN; ExtendedRgb
    // holds floats and needs the test. An invalid QColor ends in the default branch.
    switch (c.spec()) {
    case QColor::Rgb:
    case QColor::Hsv:
    case QColor::Cmyk:
    case QColor::Hsl:
        return true;
    case QColor::ExtendedRgb:
        return std::isfinite(c.redF()) && std::isfinite(c.greenF()) && std::isfinite(c.blueF()) &&
               std::isfinite(c.alphaF());
    default:
        return false;
    }
}

// A stored colour, or the default when the value is absent or names no usable
// colour (a colour of an unknown colour model, a text that is no colour name).
QColor readColor(QSettings &s, const char *name, const QColor &def)
{
    const QVariant v = s.value(key(name));
    if (!v.isValid())
        return def;
    QColor c;
    // Only these types are converted. A value of another type leaves c invalid and so ends in def,
    // while a text such as red or #ff0000 goes through QColor's own name parser.
    if (v.userType() == QMetaType::QColor)
        c = v.value<QColor>();
    else if (v.userType() == QMetaType::QString || v.userType() == QMetaType::QByteArray)
        c = QColor(v.toString());
    // def is returned unchecked and may itself be invalid, as when the context has no shape colour
    // callback.
    return usableColor(c) ? c : def;
}

QString measureStateKey(const QString &column)
{
    return QStringLiteral("MeasureState_") + column;
}

} // namespace

ShapeDefaults ShellSettings::builtInShapeDefaults(int type, const ShellSettingsContext &context)
{
    ShapeDefaults d;
    d.type = type;
    d.lineWidth = 0;
    d.lineStyle = 0;
    // Without a callback the line colour is an invalid QColor, which load then also uses as the
    // fallback for a stored one.
    d.lineColor = context.defaultShapeColor ? context.defaultShapeColor(type) : QColor();
    d.labelColor = QColor(Qt::red);
    return d;
}

// The lists are cleared before they are filled, so a second load on the same object does not add
// to the first. Either output pointer may be null, and its value is then read and dropped.
void ShellSettings::load(QSettings &s, const ShellSettingsContext &context, QByteArray *geometry,
                         QByteArray *windowState)
{
    const QByteArray storedGeometry = s.value(key("geometry")).toByteArray();
    const QByteArray storedState = s.value(key("windowState")).toByteArray();
    if (geometry)
        *geometry = storedGeometry;
    if (windowState)
        *windowState = storedState;

    defaultWorkDir = s.value(key("DefaultWorkDir"), QDir::homePath()).toString();
    defaultImgFmt = s.value(key("DefaultImgFmt"), QStringLiteral("*.jpg")).toString();
    triggerShowMode = s.value(key("Trigger_ShowMode"), 0).toInt();
    calibrationIndex = s.value(key("CalibrationIndex"), 1).toInt();
    measureWithLayer = s.value(key("MeasureWithLayer"), true).toBool();

    // The limits pass through dpiScale while the stored width is compared as it stands. If
    // dpiScale doubles its argument, the range is 640 to 1280 and a stored 500 becomes 640.
    const int minWidth = dpiScale(320);
    const int maxWidth = dpiScale(640);
    panelWidth = qBound(minWidth, s.value(key("PanelWidth"), minWidth).toInt(), maxWidth);

    imageSaveRule = readRule(s, imageKeys, standardFolder(QStandardPaths::PicturesLocation));
    videoSaveRule = readRule(s, videoKeys, standardFolder(QStandardPaths::MoviesLocation));

    // Reset first, so that a field without a row in triggerKeys would not carry over from an
    // earlier load.
    triggerIo = TriggerIoOptions();
    for (const auto &t : triggerKeys)
        triggerIo.*t.field = s.value(key(t.key), 0).toInt();

    stitch.precision = s.value(key("StitchPrecision"), 2).toInt();
    stitch.threshold = s.value(key("StitchThreshold"), 2).toInt();
    autoEdge.enable = s.value(key("Autoedge_enable"), false).toBool();
    autoEdge.prediction = s.value(key("Autoedge_prediction"), false).toBool();
    autoEdge.radius = s.value(key("Autoedge_radius"), 30).toInt();

    settingLang = s.value(key("SettingLang"), QString()).toString();
    // A code that languageIndex answers with a negative number does not survive loading.
    if (languageIndex(settingLang) < 0)
        settingLang = QStringLiteral("def");

    // One flag per column, in the order of the context, and true when none is stored. The flags
    // are keyed by column name, so adding or reordering columns leaves the others' settings
    // intact.
    measureColumnStates.clear();
    for (const QString &column : context.measureColumnNames)
        measureColumnStates.append(s.value(measureStateKey(column), true).toBool());

    panelArea = s.value(key("PanelArea"), 1).toInt();

    // Always one entry per shape type, whatever size the store holds.
    shapeDefaults.clear();
    // Array sizes are bounded by the entries present: a damaged size key must not
    // make the start-up read millions of empty entries.
    const int stored = storedArraySize(s, key("Default_Property"));
    s.beginReadArray(key("Default_Property"));
    // The array index is the shape type. With 3 stored entries and a larger shapeTypeCount, types
    // 0 to 2 read the store and the rest keep their built-in look; stored entries past
    // shapeTypeCount are ignored.
    for (int type = 0; type < shapeTypeCount; ++type) {
        ShapeDefaults d = builtInShapeDefaults(type, context);
        if (type < stored) {
            s.setArrayIndex(type);
            // The values fall back one by one, so an entry with one bad or missing value keeps the
            // others.
            d.lineColor = readColor(s, "DefaultColor", d.lineColor);
            d.lineWidth = s.value(key("DefaultWidth"), d.lineWidth).toInt();
            d.lineStyle = s.value(key("DefaultStyle"), d.lineStyle).toInt();
            d.labelColor = readColor(s, "DefaultFontColor", d.labelColor);
        }
        shapeDefaults.append(d);
    }
    // Must close before the next array opens, or Calibration would be looked up inside
    // Default_Property.
    s.endArray();

    calibrations.clear();
    // Counted before beginReadArray, because an open array prefixes the keys and the same name
    // would then point inside it.
    const int count = storedArraySize(s, key("Calibration"));
    s.beginReadArray(key("Calibration"));
    // Here the store decides the length, so a store without calibrations leaves the list empty. An
    // entry lacking its fields still counts, with resolution 0.0 and unit 0.
    for (int i = 0; i < count; ++i) {
        s.setArrayIndex(i);
        Calibration c;
        c.magnification = s.value(key("Magnification"), QString()).toString();
        c.resolution = s.value(key("Resolution"), 0.0).toDouble();
        c.unit = s.value(key("Unit"), 0).toInt();
        calibrations.append(c);
    }
    s.endArray();
}

// There is no sync() here: QSettings writes its changes out later, from the event loop or its
// destructor, so a failed write does not show in this method.
void ShellSettings::save(QSettings &s, const ShellSettingsContext &context,
                         const QByteArray &geometry, const QByteArray &windowState) const
{
    s.setValue(key("geometry"), geometry);
    s.setValue(key("windowState"), windowState);
    s.setValue(key("DefaultWorkDir"), defaultWorkDir);
    s.setValue(key("DefaultImgFmt"), defaultImgFmt);
    s.setValue(key("Trigger_ShowMode"), triggerShowMode);
    s.setValue(key("CalibrationIndex"), calibrationIndex);
    s.setValue(key("MeasureWithLayer"), measureWithLayer);
    s.setValue(key("PanelWidth"), panelWidth);
    writeRule(s, imageKeys, imageSaveRule);
    writeRule(s, videoKeys, videoSaveRule);
    for (const auto &t : triggerKeys)
        s.setValue(key(t.key), triggerIo.*t.field);
    s.setValue(key("StitchPrecision"), stitch.precision);
    s.setValue(key("StitchThreshold"), stitch.threshold);
    s.setValue(key("Autoedge_enable"), autoEdge.enable);
    s.setValue(key("Autoedge_prediction"), autoEdge.prediction);
    s.setValue(key("Autoedge_radius"), autoEdge.radius);
    s.setValue(key("SettingLang"), settingLang);
    s.setValue(key("PanelArea"), panelArea);

    const QStringList &columns = context.measureColumnNames;
    // Written only when there is exactly one state per column. With 10 columns and 9 states, at(i)
    // would run past the end; on a mismatch the flags already in the store stay as they are.
    if (!columns.isEmpty() && measureColumnStates.size() == columns.size())
        for (int i = 0; i < columns.size(); ++i)
            s.setValue(measureStateKey(columns.at(i)), measureColumnStates.at(i));

    // Removed first because writing an array replaces only the entries it reaches.
    s.remove(key("Default_Property"));
    s.beginWriteArray(key("Default_Property"), shapeDefaults.size());
    for (int i = 0; i < shapeDefaults.size(); ++i) {
        s.setArrayIndex(i);
        const ShapeDefaults &d = shapeDefaults.at(i);
        // An invalid colour may be written as well; on the next load readColor turns it down and
        // uses the built-in one.
        s.setValue(key("DefaultColor"), d.lineColor);
        s.setValue(key("DefaultWidth"), d.lineWidth);
        s.setValue(key("DefaultStyle"), d.lineStyle);
        s.setValue(key("DefaultFontColor"), d.labelColor);
    }
    s.endArray();

    // Going from 5 calibrations to 2 would otherwise leave the last three entries in the store
    // beside a size of 2.
    s.remove(key("Calibration"));
    // Passing the size records it at once, so an empty list is stored as size 0 even though the
    // loop does not run.
    s.beginWriteArray(key("Calibration"), calibrations.size());
    for (int i = 0; i < calibrations.size(); ++i) {
        s.setArrayIndex(i);
        const Calibration &c = calibrations.at(i);
        s.setValue(key("Magnification"), c.magnification);
        s.setValue(key("Resolution"), c.resolution);
        s.setValue(key("Unit"), c.unit);
    }
    s.endArray();
}
