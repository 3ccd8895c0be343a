#pragma once

#include <QWidget>

class QButtonGroup;

// Settings page: one radio button per language of the language table. The chosen
// language takes effect at the next start.
class KvLangPanel : public QWidget
{
    Q_OBJECT
public:
    explicit KvLangPanel(QWidget *parent = nullptr);
    // The code of the checked language; empty when none is checked.
    QString language() const;
    // Checks the first row whose code equals code exactly; no match changes nothing.
    void setLanguage(const QString &code);

private:
    QButtonGroup *m_group = nullptr;
};
