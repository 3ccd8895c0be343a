#pragma once

#include "canvas/measuretypes.h"

#include <QDialog>

class InfoTable;
class KvMeasureItem;
class PenColorItem;
class PenStyleItem;
class PenWidthItem;
class QCheckBox;
class QLabel;
class QLineEdit;

// The property dialog of one shape: name, visibility and lock, the measurements
// (label choice, text and points editable, values shown) and the appearance. It
// edits a copy of the shape's record; OK accepts only when something changed.
class InfoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit InfoDialog(QWidget *parent = nullptr);

    void setShapeInfo(const ShapeInfo &info);
    // The edited record (after an accepted run).
    const ShapeInfo &record() const { return m_record; }

    // Runs the dialog on info and, when accepted, writes the edited record back:
    // the property dialog of the measure manager.
    static bool run(QWidget *parent, ShapeInfo *info);

    QLineEdit *nameEdit() const { return m_nameEdit; }
    QCheckBox *visibleBox() const { return m_visibleBox; }
    QCheckBox *lockBox() const { return m_lockBox; }
    InfoTable *measureList() const { return m_measureList; }
    // The cell of a row of the measurement list (0 label ... 11 width).
    KvMeasureItem *measureItem(int row) const;
    PenWidthItem *penWidthItem() const { return m_penWidth; }
    PenColorItem *penColorItem() const { return m_penColor; }
    PenColorItem *labelColorItem() const { return m_labelColor; }
    PenStyleItem *penStyleItem() const { return m_penStyle; }
    QLabel *typeLabel() const { return m_typeLabel; }

public slots:
    void onLockBoxToggled(bool locked);
    void onAccepted();

private:
    ShapeInfo m_record;
    QLabel *m_typeLabel = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QCheckBox *m_visibleBox = nullptr;
    QCheckBox *m_lockBox = nullptr;
    InfoTable *m_measureList = nullptr;
    PenWidthItem *m_penWidth = nullptr;
    PenColorItem *m_penColor = nullptr;
    PenColorItem *m_labelColor = nullptr;
    PenStyleItem *m_penStyle = nullptr;
};
