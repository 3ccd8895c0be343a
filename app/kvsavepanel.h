#pragma once

#include "app/savenaming.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

// Edits one save-naming rule (the image or the video rule, fixed at construction)
// and turns it into the next file path. Belongs to the GUI thread: nextFilePath reads
// the sub-folder combo, refreshes the example line and advances the counter.
class KvSavePanel : public QWidget
{
    Q_OBJECT
public:
    explicit KvSavePanel(bool video, QWidget *parent = nullptr);

    using Clock = std::function<QDateTime()>;
    // Picks a folder starting in the given one; empty when cancelled.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &start)>;
    void setClock(Clock clock);
    void setFolderChooser(FolderChooser chooser);

    bool isVideo() const { return video; }
    void setRule(const SaveNamingPair &pair);
    SaveNamingRule rule() const;

    // Full path of the next file, or empty when the folder cannot be made.
    QString nextFilePath();
    QString subPathFor(int subPath) const;
    QString exampleStem(int rules) const;
    QString extensionFor(const QString &base) const;
    QString uniqueFileName(const QString &base) const;
    void refreshExample();
    QString exampleText() const;

public slots:
    void onBrowsePath();
    void onCurPrefixChanged(const QString &text);
    void onCurNumberChanged(int value);
    void onCurIncChanged(int value);
    void onCurSubPathChanged(int index);
    void onCurRulesChanged(int index);
    void onCurTypeChanged(int index);

private:
    void buildWidgets();

    const bool video;
    SaveNamingRule current;
    Clock clock;
    FolderChooser chooseFolder;

    QLineEdit *pathEdit = nullptr;
    QToolButton *browseButton = nullptr;
    QComboBox *subPathCombo = nullptr;
    QComboBox *rulesCombo = nullptr;
    QLineEdit *prefixEdit = nullptr;
    QLabel *numberLabel = nullptr;
    QSpinBox *numberSpin = nullptr;
    QLabel *incLabel = nullptr;
    QSpinBox *incSpin = nullptr;
    QComboBox *typeCombo = nullptr;
    QLabel *exampleLabel = nullptr;
};
