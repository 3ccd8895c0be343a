#pragma once

#include "panels/inspection/projectinfo.h"
#include "panels/kvpanel.h"

#include <QMap>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The inspection edition's training panel: the project choice, and one capture
// button per image type of the chosen project with the count of images collected
// against a target of 50. A capture asks the camera for the project's training
// rectangle of the next frame, filed under the type. New opens the project dialog;
// Save stores the chosen project again. The projects, their files and images are
// the control panel's; this panel shows them and asks.
class KvSavepanel_castrel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvSavepanel_castrel(QWidget *parent = nullptr);

    void setProjects(const ProjectMap &projects);
    void setImageCount(const QString &type, int count);
    // Selects the project at index; quiet blocks the combo's signals meanwhile.
    void setCurrentProject(int index, bool quiet);

    bool isLoaded() const { return m_loaded; }
    QString currentProject() const { return m_currentProject; }
    QString modelPath() const { return m_modelPath; }
    QRect saveRect() const { return m_saveRect; }
    const ProjectMap &projects() const { return m_projects; }
    QComboBox *projectCombo() const { return m_projectCombo; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *newButton() const { return m_newButton; }
    QPushButton *captureButton(const QString &type) const { return m_captureButtons.value(type); }
    QLabel *countLabel(const QString &type) const { return m_countLabels.value(type); }

    // Runs the project dialog (tests replace it); true when it was accepted.
    static std::function<bool(QString *name, QHash<QString, QColor> *types)> projectDialog;

signals:
    void savePanel_castrelHideStatusChanged(int code);
    void createProject(QString name, projectInfo info);
    void loadProject(QString name);
    void saveRoiChanged(QRect rect);
    void countProjectImages(QString name, QString type);
    void clickedBtnCapture(QString type, QRect rect);
    void curProjectChanged(int index);

public slots:
    void onCurProjectIndexChanged(const QString &text);
    void onBtnSaveClicked();
    void onBtnCreateClicked();

protected:
    void initTitle() override;
    void initUI() override;
    void hideStatusChanged() override;

private:
    void onCaptureClicked(const QString &type);
    void clearTypeButtons();

    QWidget *m_owner = nullptr;
    bool m_loaded = false;
    QString m_currentProject;
    QString m_modelPath;
    QComboBox *m_projectCombo = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_newButton = nullptr;
    QMap<QString, QPushButton *> m_captureButtons;
    QMap<QString, QLabel *> m_countLabels;
    QHBoxLayout *m_buttonRow = nullptr;
    QRect m_saveRect;
    ProjectMap m_projects;
};
