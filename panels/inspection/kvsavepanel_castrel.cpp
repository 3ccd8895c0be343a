/*
 * Lets the user pick an inspection project and collect images for its types; loading, saving,
 * creating, counting and capturing all go out as signals. setProjects() refills the combo box,
 * whose text change runs onCurProjectIndexChanged(). That slot rebuilds the capture buttons and
 * copies the project's model path and rectangle into the members the getters return. Counts come
 * back through setImageCount(), which finds the label by type name.
 */
#include "panels/inspection/kvsavepanel_castrel.h"

#include "base/i18n.h"
#include "panels/inspection/kvprojectoptiondlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int HideCode = 14;
// Serves as the denominator in the label; nothing here stops a capture at it, so a count of 51
// reads "51/50".
constexpr int Target = 50;

QString countText(int count)
{
    return QStringLiteral("%1/%2").arg(count).arg(Target);
}
} // namespace

std::function<bool(QString *, QHash<QString, QColor> *)> KvSavepanel_castrel::projectDialog =
    [](QString *name, QHash<QString, QColor> *types) {
        // exec() blocks until the dialog closes, and the results are copied out before the dialog
        // is destroyed. On cancel the caller's variables stay untouched.
        KvProjectOptionDlg dialog;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *name = dialog.projectName();
        *types = dialog.typeColours();
        return true;
    };

KvSavepanel_castrel::KvSavepanel_castrel(QWidget *parent) : KvPanel(parent), m_owner(parent)
{
    // The function-local static registers the type once per process; createProject carries a
    // projectInfo, and a queued connection needs it registered.
    static const int registered = qRegisterMetaType<projectInfo>("projectInfo");
    Q_UNUSED(registered)
    init();
}

void KvSavepanel_castrel::initTitle()
{
    makeTitle("configuration", QStringLiteral("AI ") + i18nText("ids_train"), m_owner);
}

void KvSavepanel_castrel::initUI()
{
    m_projectCombo = new QComboBox;
    m_saveButton = new QPushButton(i18nText("ids_save"));
    m_newButton = new QPushButton(i18nText("ids_new"));
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setSpacing(8);
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    connect(m_projectCombo, &QComboBox::currentTextChanged, this,
            &KvSavepanel_castrel::onCurProjectIndexChanged);
    connect(m_saveButton, &QPushButton::clicked, this, &KvSavepanel_castrel::onBtnSaveClicked);
    connect(m_newButton, &QPushButton::clicked, this, &KvSavepanel_castrel::onBtnCreateClicked);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_newButton);
    buttons->addWidget(m_saveButton);
    auto *content = new QVBoxLayout;
    content->addWidget(m_projectCombo);
    content->addLayout(buttons);
    content->addLayout(m_buttonRow);
    setContent(content);
    // Both stay disabled until setProjects() brings at least one project.
    m_saveButton->setEnabled(false);
    m_projectCombo->setEnabled(false);
}

void KvSavepanel_castrel::hideStatusChanged()
{
    emit savePanel_castrelHideStatusChanged(HideCode);
}

void KvSavepanel_castrel::setProjects(const ProjectMap &projects)
{
    const int remembered = m_projectCombo->currentIndex();
    m_projects = projects;
    m_loaded = false;
    {
        const QSignalBlocker blocker(m_projectCombo);
        m_projectCombo->clear();
        m_projectCombo->addItems(projects.keys());
        // Adding items to an empty combo box selects item 0, so this goes back to -1 while signals
        // are still blocked. Otherwise choosing 0 below would be no change and nothing would load.
        m_projectCombo->setCurrentIndex(-1);
    }
    // From -1, the selection reports a change: the project is loaded again.
    if (!projects.isEmpty())
        m_projectCombo->setCurrentIndex(remembered < 0 ? 0 : remembered);
    m_saveButton->setEnabled(!projects.isEmpty());
    m_projectCombo->setEnabled(!projects.isEmpty());
}

void KvSavepanel_castrel::clearTypeButtons()
{
    for (QPushButton *b : qAsConst(m_captureButtons))
        delete b;
    for (QLabel *l : qAsConst(m_countLabels))
        delete l;
    m_captureButtons.clear();
    m_countLabels.clear();
    // Deleting a layout item does not delete a widget in it, hence the two loops above. Each
    // column is a nested layout, so its remaining items, such as the stretch, are freed before the
    // column itself.
    while (QLayoutItem *item = m_buttonRow->takeAt(0)) {
        if (QLayout *l = item->layout()) {
            while (QLayoutItem *inner = l->takeAt(0))
                delete inner;
        }
        delete item->widget();
        delete item;
    }
}

void KvSavepanel_castrel::onCurProjectIndexChanged(const QString &text)
{
    m_currentProject = text;
    clearTypeButtons();
    // A name that is not in the map gives a default projectInfo: no types and so no buttons, an
    // empty model path and a null rectangle.
    const projectInfo info = m_projects.value(text);
    // In name order, so the buttons keep their places from one run to the next.
    QStringList types = info.typeColours.keys();
    types.sort();
    for (const QString &type : qAsConst(types)) {
        auto *column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        auto *button = new QPushButton(i18nText("ids_capture") + QLatin1Char(' ') + type);
        auto *label = new QLabel(countText(0));
        column->addWidget(button);
        column->addWidget(label);
        column->addStretch();
        m_buttonRow->addLayout(column);
        // The label must be in the map before countProjectImages goes out, as a receiver may
        // answer at once through setImageCount().
        m_captureButtons[type] = button;
        m_countLabels[type] = label;
        connect(button, &QPushButton::clicked, this, [this, type] { onCaptureClicked(type); });
        emit countProjectImages(m_currentProject, type);
    }
    // The members are set before the signals below, so a receiver that calls the getters reads the
    // new project.
    m_modelPath = info.modelPath;
    m_saveRect = info.saveRect;
    m_loaded = true;
    emit loadProject(m_currentProject);
    emit saveRoiChanged(m_saveRect);
    emit curProjectChanged(m_projectCombo->currentIndex());
}

void KvSavepanel_castrel::onCaptureClicked(const QString &type)
{
    emit clickedBtnCapture(type, m_projects.value(m_currentProject).saveRect);
}

void KvSavepanel_castrel::setImageCount(const QString &type, int count)
{
    // A count for a type without a label is ignored.
    if (QLabel *label = m_countLabels.value(type))
        label->setText(countText(count));
}

void KvSavepanel_castrel::setCurrentProject(int index, bool quiet)
{
    // Remembering the earlier state keeps a block the caller had already set. In a quiet change
    // onCurProjectIndexChanged() does not run, so buttons, path and rectangle stay as they were.
    const bool blocked = quiet ? m_projectCombo->blockSignals(true) : false;
    m_projectCombo->setCurrentIndex(index);
    if (quiet)
        m_projectCombo->blockSignals(blocked);
}

void KvSavepanel_castrel::onBtnSaveClicked()
{
    emit createProject(m_currentProject, m_projects.value(m_currentProject));
    emit saveRoiChanged(m_saveRect);
}

void KvSavepanel_castrel::onBtnCreateClicked()
{
    QString name;
    QHash<QString, QColor> types;
    if (!projectDialog || !projectDialog(&name, &types))
        return;
    // A new project starts with a null rectangle and an empty model path.
    projectInfo info;
    info.typeColours = types;
    emit createProject(name, info);
}
