/*
 * Converts pixels to length units, names shape types and table columns, and cleans up typed text
 * and file suffixes. Lookups go through constant tables: shapeNames is indexed by ShapeType, and
 * the three column arrays, joined in a fixed order, give the measurement table its titles, keys
 * and editor kinds. Typed numbers pass through toHalfWidth and parseTypedNumber, and typed points
 * through clampedPoint. The process-wide records ShapeSpace, measureKeyFlags and measureContext
 * are defined here too; currentUnitFactor and clampedPoint read them, so their results change with
 * the calibration and image in force.
 */
#include "canvas/measureunits.h"

#include "base/i18n.h"
#include "canvas/measuretypes.h"

#include <QByteArray>

#include <cmath>

ShapeSpaceRecord ShapeSpace;
int measureKeyFlags = 0;
MeasureContext measureContext;

double currentUnitFactor()
{
    // Written as a negated comparison so that a NaN resolution also counts as none.
    if (!(measureContext.resolution > 0.0))
        return 1.0;
    return unitFactor(measureContext.resolution, measureContext.unit);
}

bool ShapeInfo::operator==(const ShapeInfo &o) const
{
    // The tolerance is absolute, whatever the unit. A NaN is near nothing, not even itself, so a
    // record holding one differs from its own copy.
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
    auto nearPt = [&](QPointF a, QPointF b) { return near(a.x(), b.x()) && near(a.y(), b.y()); };
    return type == o.type && name == o.name && visible == o.visible && locked == o.locked &&
           penWidth == o.penWidth && penStyle == o.penStyle && penColor == o.penColor &&
           labelColor == o.labelColor && availableBits == o.availableBits &&
           shownBits == o.shownBits && text == o.text && nearPt(center, o.center) &&
           nearPt(start, o.start) && nearPt(end, o.end) && lengthText == o.lengthText &&
           near(angle, o.angle) && near(diameter, o.diameter) && near(perimeter, o.perimeter) &&
           near(area, o.area) && near(distance, o.distance) && near(width, o.width);
}

double unitFactor(double resolution, int unit)
{
    if (!(resolution > 0.0) || !std::isfinite(resolution))
        return 1.0;
    // Pixels per unit, by UnitIndex.
    static const double pixelsPerUnitScale[] = {0.0, 1e-9, 1e-6, 1e-3, 1e-2, 1.0, 0.0254};
    // Rejects UnitPixel as well, whose table entry 0.0 would otherwise lead to a division by zero.
    if (unit < 1 || unit > 6)
        return 1.0;
    // The table holds metres per unit, so the product is pixels per unit and its inverse units per
    // pixel: 2e6 pixels per metre in millimetres give 1 / (2e6 * 1e-3) = 0.0005 mm for a pixel.
    return 1.0 / (resolution * pixelsPerUnitScale[unit]);
}

QString unitAbbreviation(int unit)
{
    switch (unit) {
    case UnitNm:
        return QStringLiteral("nm");
    case UnitUm:
        return i18nText("ids_abbrum");
    case UnitMm:
        return QStringLiteral("mm");
    case UnitCm:
        return QStringLiteral("cm");
    case UnitM:
        return QStringLiteral("m");
    // The combo texts of lengthUnitEntries shorten this unit to "in" instead.
    case UnitInch:
        return QStringLiteral("inch");
    default:
        return QStringLiteral("px");
    }
}

QStringList lengthUnitEntries(const QString &gap)
{
    const QString um = QStringLiteral("(") + i18nText("ids_abbrum") + QStringLiteral(")");
    // Entry i stands for the unit i + 1. pixelsPerMetreFactor relies on the same order, so both
    // lists have to change together.
    return {i18nText("ids_nm") + gap + QStringLiteral("(nm)"),
            i18nText("ids_um") + gap + um,
            i18nText("ids_mm") + gap + QStringLiteral("(mm)"),
            i18nText("ids_cm") + gap + QStringLiteral("(cm)"),
            i18nText("ids_m") + gap + QStringLiteral("(m)"),
            i18nText("ids_in") + gap + QStringLiteral("(in)")};
}

double pixelsPerMetreFactor(int comboIndex)
{
    // The inverses of the metres per unit in unitFactor: one pixel per inch is 1 / 0.0254, about
    // 39.37 pixels per metre. The 0 for another index, such as -1 for no choice, reads as no
    // resolution in unitFactor.
    static const double factors[] = {1e9, 1e6, 1000.0, 100.0, 1.0, 1.0 / 0.0254};
    return comboIndex >= 0 && comboIndex < 6 ? factors[comboIndex] : 0.0;
}

namespace {

// One row per shape type. A null key yields an empty name and a null colour an invalid QColor,
// which is how the cross lines go without a detailed name and a default colour.
struct ShapeNames
{
    const char *typeKey;
    const char *kindKey;
    const char *prefix;
    const char *color;
};

// By ShapeType.
const ShapeNames shapeNames[ShapeTypeCount] = {
    {"ids_rect", "ids_rect", "R", "blue"},
    {"ids_ellipse", "ids_ellipse", "E", "darkred"},
    {"ids_polygon", "ids_polygon", "Py", "darkgreen"},
    {"ids_hline", "ids_line", "L", "pink"},
    {"ids_vline", "ids_line", "L", "deeppink"},
    {"ids_line", "ids_line", "L", "red"},
    {"ids_arrow", "ids_arrow", "Ao", "brown"},
    {"ids_point", "ids_point", "Pt", "green"},
    {"ids_angle3p", "ids_angle", "A", "yellow"},
    {"ids_angle4p", "ids_angle", "A", "gold"},
    {"ids_parallel", "ids_parallel", "P", "orangered"},
    {"ids_line4", "ids_line4", "P", "lightblue"},
    {"ids_vertical3p", "ids_vertical", "V", "orangered"},
    {"ids_vertical4p", "ids_vertical", "V", "lightblue"},
    {"ids_circle", "ids_circle", "C", "green"},
    {"ids_circle2", "ids_circle", "C", "lime"},
    {"ids_circle3", "ids_circle", "C", "forestgreen"},
    {"ids_curve", "ids_curve", "Cv", "black"},
    {"ids_annulus", "ids_annulus", "An", "purple"},
    {"ids_twocircles", "ids_twocircles", "Tc", "darkblue"},
    {"ids_twocircle2p", "ids_twocircles", "Tc", "mediumblue"},
    {"ids_arc", "ids_arc", "Ar", "purple"},
    {"ids_text", "ids_text", "T", "red"},
    {"ids_scalebar", "ids_scalebar", "S", "red"},
    {"ids_calibrate", nullptr, "", "red"},
    {nullptr, "ids_line", "L", nullptr},
    {nullptr, "ids_line", "L", nullptr},
};

// The one range check for the table; the name and colour getters test the pointer before they read
// a row.
const ShapeNames *namesOf(int type)
{
    return type >= 0 && type < ShapeTypeCount ? &shapeNames[type] : nullptr;
}

QString textOf(const char *key)
{
    return key ? i18nText(key) : QString();
}

// One table column: the key finds the translation, the title stays the same in every language, and
// kind is a MeasureItemKind.
struct Column
{
    const char *key;
    const char *title; // untranslated: names the settings key "MeasureState_" + title
    int kind;
};

const Column leadColumns[] = {
    {"ids_layer0", "Visible", ItemVisible},
    {"ids_lock", "Lock", ItemLock},
    {"ids_type", "Type", ItemShortText},
    {"ids_name", "Name", ItemShortText},
};

// Shared by the measurement list, the table and the CSV header, so an entry added here appears in
// all three and shifts the positions of the tail columns.
const Column valueColumns[] = {
    {"ids_label", "Label", ItemLabel},          {"ids_text", "Text", ItemLongText},
    {"ids_sheet2", "Center", ItemPoint},        {"ids_sheet7", "Start", ItemPoint},
    {"ids_sheet8", "End", ItemPoint},           {"ids_sheet3", "Diameter", ItemNumber},
    {"ids_perimeter", "Perimeter", ItemNumber}, {"ids_sheet4", "Area", ItemNumber},
    {"ids_sheet5", "Length", ItemShortText},    {"ids_angle", "Angle", ItemNumber},
    {"ids_sheet9", "Distance", ItemNumber},     {"ids_width", "Width", ItemNumber},
};

const Column tailColumns[] = {
    {"ids_linewidth", "LineWidth", ItemPenWidth},
    {"ids_linecolor", "LineColor", ItemColor},
    {"ids_linestyle", "LineStyle", ItemPenStyle},
    {"ids_llcolor", "LabelColor", ItemColor},
};

// N is deduced from the array, so a table can grow without a count to maintain.
template <size_t N> void appendColumns(QStringList &out, const Column (&cols)[N], bool translated)
{
    for (const Column &c : cols)
        out << (translated ? i18nText(c.key) : QString::fromLatin1(c.title));
}

// Has to join the arrays in the order measureTableColumns uses, because measureTableColumnKind
// takes a position in that list: 4 lead columns come first, so position 8 is valueColumns[4],
// "End", a point. The pointers refer to constant arrays that live as long as the program.
QList<const Column *> tableColumns()
{
    QList<const Column *> out;
    for (const Column &c : leadColumns)
        out << &c;
    for (const Column &c : valueColumns)
        out << &c;
    for (const Column &c : tailColumns)
        out << &c;
    return out;
}

} // namespace

QString shapeTypeName(int type)
{
    const ShapeNames *n = namesOf(type);
    return n ? textOf(n->typeKey) : QString();
}

QString shapeKindName(int type)
{
    const ShapeNames *n = namesOf(type);
    return n ? textOf(n->kindKey) : QString();
}

QString shapeNamePrefix(int type)
{
    const ShapeNames *n = namesOf(type);
    return n ? QString::fromLatin1(n->prefix) : QString();
}

QColor defaultShapeColor(int type)
{
    const ShapeNames *n = namesOf(type);
    if (!n || !n->color)
        return QColor();
    return QColor(QString::fromLatin1(n->color));
}

QStringList measurementColumns(bool translated)
{
    QStringList out;
    appendColumns(out, valueColumns, translated);
    return out;
}

QStringList measureTableColumns(bool translated)
{
    QStringList out;
    appendColumns(out, leadColumns, translated);
    appendColumns(out, valueColumns, translated);
    appendColumns(out, tailColumns, translated);
    return out;
}

QStringList csvHeaderColumns(bool translated)
{
    // Type and Name are added by hand because the CSV leaves out Visible and Lock, which
    // leadColumns would bring along; the line style columns are absent too.
    QStringList out;
    out << (translated ? i18nText("ids_type") : QStringLiteral("Type"));
    out << (translated ? i18nText("ids_name") : QStringLiteral("Name"));
    appendColumns(out, valueColumns, translated);
    return out;
}

QStringList measureTableColumnKeys()
{
    QStringList out;
    for (const Column *c : tableColumns())
        out << QString::fromLatin1(c->key);
    return out;
}

int columnKindOfKey(const QString &key)
{
    for (const Column *c : tableColumns()) {
        if (key == QLatin1String(c->key))
            return c->kind;
    }
    return ItemNumber;
}

int measureTableColumnKind(int column)
{
    const QList<const Column *> cols = tableColumns();
    return column >= 0 && column < cols.size() ? cols.at(column)->kind : ItemNumber;
}

int columnKind(const QString &title)
{
    if (title.isEmpty())
        return ItemNumber;
    // Should two keys share one translation, the first in table order decides; columnKindOfKey
    // does not depend on the texts.
    for (const Column *c : tableColumns()) {
        const QString &text = i18nText(c->key);
        if (!text.isEmpty() && text == title)
            return c->kind;
    }
    return ItemNumber;
}

QString toHalfWidth(const QString &text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (int i = 0; i < in.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(in.at(i));
        // Characters from U+3000 to U+FF5E take three UTF-8 bytes, the first of the form 0xEn. A
        // full-width 1 is EF BC 91, which decodes to 0xFF11, and 0xFF11 - 0xFEE0 = 0x31 is the
        // ASCII 1. The length test keeps the two reads ahead inside the array.
        if ((b & 0xF0) == 0xE0 && i + 2 < in.size()) {
            const unsigned char b1 = static_cast<unsigned char>(in.at(i + 1));
            const unsigned char b2 = static_cast<unsigned char>(in.at(i + 2));
            const uint cp = (uint(b & 0x0F) << 12) | (uint(b1 & 0x3F) << 6) | uint(b2 & 0x3F);
            if (cp == 0x3000) {
                out.append(' ');
                // Together with the loop's own step this passes all three bytes.
                i += 2;
                continue;
            }
            if (cp >= 0xFF01 && cp <= 0xFF5E) {
                out.append(char(cp - 0xFEE0));
                i += 2;
                continue;
            }
        }
        // Other characters are copied byte by byte and come out whole: continuation bytes lie in
        // 0x80 to 0xBF, so none is taken for a three-byte start.
        out.append(char(b));
    }
    return QString::fromUtf8(out);
}

double parseTypedNumber(const QString &text, bool *ok)
{
    bool parsed = false;
    double v = toHalfWidth(text).toDouble(&parsed);
    if (!parsed || !std::isfinite(v)) {
        parsed = false;
        v = 0.0;
    }
    if (ok)
        *ok = parsed;
    return v;
}

QPointF clampedPoint(QPointF p)
{
    if (p.x() == 0.0 && p.y() == 0.0)
        return p;
    // The cells hold values in the unit in force; the image size is in pixels.
    const double f = currentUnitFactor();
    // An image 1000 pixels wide at 0.0005 mm a pixel ends at 0.5 mm, so a typed 0.7 becomes 0.5.
    // While the image size is still 0, both bounds are 0 and each point becomes (0, 0).
    return QPointF(qBound(0.0, p.x(), ShapeSpace.imageWidth * f),
                   qBound(0.0, p.y(), ShapeSpace.imageHeight * f));
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

bool isCommonImageSuffix(const QString &path, QString *filter)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // Without a dot, or with the last one at the very start, there is no suffix to report and
    // *filter stays as it was.
    if (dot <= 0)
        return false;
    const QString suffix = path.mid(dot + 1);
    static const char *const common[] = {"jpg", "jpeg", "png", "tiff", "tif"};
    for (const char *c : common) {
        if (suffix == QLatin1String(c))
            return true;
    }
    if (filter)
        *filter = QStringLiteral("*.") + suffix;
    return false;
}

void appendSuffix(QString &path, const char *suffix)
{
    // Both "shot" and "shot." become "shot.png" for the suffix "png". A suffix already there is
    // kept: "a.jpg" becomes "a.jpg.png".
    if (!path.endsWith(QLatin1Char('.')))
        path += QLatin1Char('.');
    path += QString::fromLatin1(suffix);
}
