#pragma once

#include "base/shelltypes.h"

#include <QWidget>

class QButtonGroup;

// Settings page: stitching precision and threshold, five choices each (ids 0 to 4).
class KvStitchSetPanel : public QWidget
{
    Q_OBJECT
public:
    explicit KvStitchSetPanel(QWidget *parent = nullptr);
    // The checked ids; -1 for a group with nothing checked.
    StitchSettings values() const;
    // Presses the buttons of those ids; a value outside 0 to 4 leaves its group as it is.
    void setValues(const StitchSettings &values);
    QButtonGroup *precisionGroup() const { return m_precision; }
    QButtonGroup *thresholdGroup() const { return m_threshold; }

private:
    QButtonGroup *m_precision = nullptr;
    QButtonGroup *m_threshold = nullptr;
};
