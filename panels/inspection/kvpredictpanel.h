#pragma once

#include "panels/kvpanel.h"

#include <QStringList>

class QComboBox;
class QPushButton;
struct ClassifierBinding;

// The inspection edition's prediction panel: a project choice and the "AI ON" /
// "AI OFF" button that switches live classification. The first switch-on of a
// project asks the control panel to initialise the project's model; later clicks
// only switch classification on and off. A changed project needs a new
// initialisation.
//
// States: off without a model ("AI ON"); waiting for the model after a click
// ("AI OFF"); on ("AI OFF"); off with a model ("AI ON").
class KvPredictPanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvPredictPanel(QWidget *parent = nullptr);

    // Loads the classification library from the folder (the program folder by
    // default) and publishes `classifierBinding` when it loaded with both entries.
    static bool bindClassifier(const QString &folder = QString());

    void setProjects(const QStringList &names);
    void setCurrentProject(int index, bool quiet);

    bool isModelReady() const { return m_modelReady; }
    bool isPredicting() const { return m_predicting; }
    QComboBox *projectCombo() const { return m_projectCombo; }
    QPushButton *aiButton() const { return m_aiButton; }

signals:
    void predictPanelHideStatusChanged(int code);
    void clickedBtnInit(QString name);
    void clickedPredictEnable(bool on);
    void curProjectChanged(int index);

public slots:
    void onInitPredictModelFini(int ret);
    void onProjectComboIndexChanged(int index);

protected:
    void initTitle() override;
    void initUI() override;
    void hideStatusChanged() override;

private:
    void onAiButtonClicked();
    void showOff();

    QWidget *m_owner = nullptr;
    bool m_modelReady = false;
    bool m_predicting = false;
    QComboBox *m_projectCombo = nullptr;
    QPushButton *m_aiButton = nullptr;
};
