#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QStringList>

// Units, names of the shape types, column lists of the measurement table and small
// text helpers. Free functions without state; texts come from i18nText.

// Units per pixel for a resolution in pixels per metre and a UnitIndex. A resolution
// that is not positive or not finite, and an unknown unit, give 1.
double unitFactor(double resolution, int unit);
// "px", "nm", the text of "ids_abbrum", "mm", "cm", "m", "inch"; "px" for others.
QString unitAbbreviation(int unit);

// Combo texts of the length units 1 to 6 (nm to inch): the translated unit name, the
// gap, then the abbreviation in parentheses ("Millimeter (mm)" with the gap " ").
QStringList lengthUnitEntries(const QString &gap);
// Pixels per metre of one pixel per unit, for the units 1 to 6 (combo index 0 to 5):
// 1e9, 1e6, 1000, 100, 1, 1 / 0.0254; 0 for any other index.
double pixelsPerMetreFactor(int comboIndex);

// Detailed name (settings page), generic name (table and CSV) and the untranslated
// prefix of automatic shape names.
QString shapeTypeName(int type);
QString shapeKindName(int type);
QString shapeNamePrefix(int type);
// Default pen colour of a shape type; invalid for types outside 0 to 24.
QColor defaultShapeColor(int type);

// Column lists: translated texts of the keys, or the untranslated titles that name
// the settings keys "MeasureState_" + title.
QStringList measurementColumns(bool translated);
QStringList measureTableColumns(bool translated);
QStringList csvHeaderColumns(bool translated);
// The keys behind measureTableColumns, in the same order.
QStringList measureTableColumnKeys();

// Editor kind (MeasureItemKind) of a column, by its key ("ids_sheet7") or by its
// position in measureTableColumns. These do not depend on the translation.
int columnKindOfKey(const QString &key);
int measureTableColumnKind(int column);
// Editor kind of a translated column title. Each title is matched with the text of
// its key; an empty text never matches, so a missing translation cannot turn every
// column into the first kind. Unknown titles are numbers (8).
int columnKind(const QString &title);
inline int measureItemKind(const QString &title)
{
    return columnKind(title);
}

// Full-width forms U+FF01..U+FF5E become ASCII, U+3000 a space; others unchanged.
QString toHalfWidth(const QString &text);
// A number typed into a dialog or a cell: toHalfWidth, then the locale-independent
// conversion (a point as decimal separator). Text that is not a number, and "inf" or
// "nan", give 0 with *ok false.
double parseTypedNumber(const QString &text, bool *ok = nullptr);
// A point typed into the table or the property dialog, in the unit in force, kept
// inside the image: each coordinate within 0 and the image size (ShapeSpace) times
// the unit factor in force; (0, 0), the point that does not apply, stays.
QPointF clampedPoint(QPointF p);
// Fixed notation with two decimals, as dialogs and cells show numbers.
QString twoDecimals(double value);
// True for the suffixes jpg, jpeg, png, tiff and tif (case-sensitive). Otherwise,
// when the path has a suffix, *filter := "*." + suffix.
bool isCommonImageSuffix(const QString &path, QString *filter);
// Appends "." unless the path ends with one, then the suffix.
void appendSuffix(QString &path, const char *suffix);
