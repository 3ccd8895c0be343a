#pragma once

#include "panels/kvpanel.h"

class QComboBox;

// Hardware binning: a method and a value, chosen from the camera's own lists. Indices
// are those of the camera's lists.
class KvHBinningPanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvHBinningPanel(QWidget *parent = nullptr);

    void clearItems();
    // A null text is ignored (the camera's lists hold none).
    void addValueItem(const QString &text);
    // "Skip", "Average" and "Add" are shown translated, other names as given.
    void addMethodItem(const QString &text);
    void clearSelection();
    void setHBinning(int valueIndex, int methodIndex);

    QComboBox *valueCombo() const { return m_value; }
    QComboBox *methodCombo() const { return m_method; }

signals:
    void curHBinningChanged(int valueIndex, int methodIndex);

private slots:
    void curMethodChanged(int index);
    void curValueChanged(int index);

protected:
    void initTitle() override;
    void initUI() override;

private:
    QWidget *m_parent = nullptr;
    QComboBox *m_method = nullptr;
    QComboBox *m_value = nullptr;
};
