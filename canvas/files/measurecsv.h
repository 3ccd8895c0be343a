#pragma once

#include "canvas/measuretypes.h"

#include <QList>
#include <QPointF>
#include <QString>

class QWidget;

// The measurement table as a comma-separated file: a header of 13 translated
// column titles, then one record per visible shape. Records end with CRLF (RFC 4180);
// a cell holding a comma, a double quote, CR or LF is enclosed in double quotes with
// its quotes doubled, every other cell is written as it stands. UTF-8.

// Empty for a negative value (it does not apply), else two decimals.
QString csvNumberCell(double value);
// Empty for (0, 0), else "(x,y)" with two decimals, enclosed in double quotes.
QString csvPointCell(QPointF p);
// A free text as one cell: quoted only when it must be.
QString csvTextCell(const QString &text);
// The 13 cells of one record, joined by "," (no line end).
QString csvRow(const ShapeInfo &info);
// The 13 header titles joined by "," (no line end).
QString csvHeaderLine();
// The whole file: the header and the visible rows, each ended by CRLF.
QString measurementCsv(const QList<ShapeInfo> &rows);
// Writes measurementCsv(rows) to path as UTF-8, replacing any earlier content.
bool writeMeasurementCsv(const QString &path, const QList<ShapeInfo> &rows);
// The export action: asks for a file name in the default work folder (filter
// "CSV (*.csv)", no suffix added), writes the file and makes its folder the default work
// folder. Nothing happens, and false is returned, when the dialog is cancelled or
// the file cannot be written.
bool exportMeasurementCsv(QWidget *parent, const QList<ShapeInfo> &rows);
