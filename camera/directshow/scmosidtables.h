#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>

// The nine model classes, in the order of the model table.
enum class ScmosModel
{
    None = -1,
    M1A,
    M1B,
    M2A,
    M3A,
    M3B,
    M4A,
    M5A,
    M6A,
    M7A,
};
constexpr int scmosModelCount = 9;

// The USB identifier tables that decide which video inputs are listed, their device
// family and their model class. An identifier is "vid_xxxx&pid_yyyy" with
// lower-case hexadecimal digits; a device matches when that text occurs, with
// exact case, in its display name.
//
// The product line's own values are configuration data that this program does not
// carry: the built-in tables are placeholders that name the simulated cameras (the
// vendor id fff0), and a table file adds real identifiers (placeholdersWith).
struct ScmosIdTables
{
    QList<QPair<uint16_t, uint16_t>> knownCameras; // (vendor id, product id)
    QString family4;
    QStringList family5;       // tested in this order
    QStringList family6;       // searched in table order
    QList<QStringList> models; // one to three identifiers per model, model order
    QString secondVendor;      // "vid_xxxx"

    // "vid_%04x&pid_%04x" of a pair.
    static QString identifier(uint16_t vendor, uint16_t product);
    // The built-in placeholder tables.
    static ScmosIdTables placeholders();
    // The placeholders with the identifiers of an INI file added (see README):
    // [known] pairs=VVVV:PPPP,...; [family4] id=; [family5] ids=; [family6] ids=;
    // [models] M1A=...,M7A=...; [vendor] second=vid_xxxx. A missing or unreadable
    // file adds nothing; malformed entries are skipped.
    static ScmosIdTables placeholdersWith(const QString &iniPath);
    // The tables the program uses: the placeholders with the file named by the
    // environment variable OSTREL_SCMOS_IDS, else "scmos-ids.ini" in the program
    // folder.
    static const ScmosIdTables &program();

    bool isKnownCamera(const QString &displayName) const;
    // 4, 5, 6, or 3 when no family table names the device.
    int familyOf(const QString &displayName) const;
    ScmosModel modelOf(const QString &displayName) const;
    bool isExtendedFamilyPath(const QString &displayName) const;
    bool hasSecondVendorId(const QString &displayName) const;
};
