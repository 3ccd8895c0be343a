// The inspection edition's part of the control panel: the training and AI panels,
// the projects on disk (folders under the project root, see InspectionProjects),
// training images cut from live frames, and the classification model of a project.
#include "panels/kvctrlpanel.h"

#include "base/appglobals.h"
#include "base/classifierbinding.h"
#include "base/settingshelpers.h"
#include "camera/kvcamera.h"
#include "canvas/kvvideoview.h"
#include "panels/inspection/inspectionprojects.h"
#include "panels/inspection/kvpredictpanel.h"
#include "panels/inspection/kvsavepanel_castrel.h"
#include "panels/kvctrlpanelhost.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>

namespace {
// Stored per camera: the settings group is the camera's title, so cameras with equal titles share
// one remembered index.
const char *const ProjectIndexKey = "CastrelProjectIndex";
} // namespace

// The binding is made while KvPredictPanel is constructed, so an answer taken before that says
// nothing about whether the library can be used.
bool KvCtrlPanel::classifierBound() const
{
    return classifierBinding != nullptr;
}

void KvCtrlPanel::buildInspectionPanels()
{
    // Other editions leave here without building the two panels, which is why the methods below
    // test m_savePanel before they use either of them.
    if (!isFirm("CastrelInternational"))
        return;
    m_projectRoot = InspectionProjects::defaultRoot();
    m_savePanel = new KvSavepanel_castrel(this);
    // Has to come before the loop below, which asks classifierBound() and hides both panels when
    // the library could not be bound.
    m_predict = new KvPredictPanel(this); // binds the classification library
    for (KvPanel *p : std::initializer_list<KvPanel *>{m_savePanel, m_predict})
        if (!classifierBound())
            p->hide();
    // These links run between the panels and this object and last as long as they do; the links to
    // a camera are made per camera in connectInspection.
    connect(m_savePanel, &KvSavepanel_castrel::createProject, this, &KvCtrlPanel::onCreateProject);
    connect(m_savePanel, &KvSavepanel_castrel::loadProject, this, &KvCtrlPanel::onLoadProject);
    connect(m_savePanel, &KvSavepanel_castrel::countProjectImages, this,
            &KvCtrlPanel::onCountProjectImages);
    connect(m_savePanel, &KvSavepanel_castrel::curProjectChanged, this,
            &KvCtrlPanel::onCurProjectChanged);
    connect(m_predict, &KvPredictPanel::clickedPredictEnable, this, &KvCtrlPanel::predictEnable);
    connect(m_predict, &KvPredictPanel::clickedBtnInit, this, &KvCtrlPanel::onInitPredictModel);
    connect(m_predict, &KvPredictPanel::curProjectChanged, this, &KvCtrlPanel::onCurProjectChanged);
    connect(this, &KvCtrlPanel::initPredictModelFini, m_predict,
            &KvPredictPanel::onInitPredictModelFini);
}

// Connections 139 to 145.
void KvCtrlPanel::connectInspection()
{
    KvCamera *cam = m_camera;
    if (!cam || !m_savePanel || !m_predict)
        return;
    // The panels outlive the camera, and a loaded project sets the same camera up again. The links
    // are therefore collected for removal: ones left over from an earlier setup would deliver each
    // signal twice.
    m_cameraLinks << connect(m_savePanel, &KvSavepanel_castrel::savePanel_castrelHideStatusChanged,
                             cam, &KvCamera::onPanelHideStatusChanged)
                  << connect(m_savePanel, &KvSavepanel_castrel::saveRoiChanged, cam,
                             &KvCamera::onSaveRoiChanged)
                  << connect(m_savePanel, &KvSavepanel_castrel::clickedBtnCapture, cam,
                             &KvCamera::onCaptureRoiImageClicked)
                  << connect(cam, &KvCamera::imageRoiSave, this, &KvCtrlPanel::onImageRoiSave)
                  << connect(m_predict, &KvPredictPanel::predictPanelHideStatusChanged, cam,
                             &KvCamera::onPanelHideStatusChanged)
                  << connect(m_predict, &KvPredictPanel::clickedPredictEnable, cam,
                             &KvCamera::onClickedPredictEnable)
                  << connect(this, &KvCtrlPanel::predictRectChanged, cam,
                             &KvCamera::onPredictRectChanged);
}

// At open: the projects, and the camera's own project.
void KvCtrlPanel::openInspection()
{
    if (!m_savePanel || !classifierBound() || !m_camera)
        return;
    // Reading the projects also fills both panels' lists, so it must precede the selection of a
    // row below.
    const ProjectMap projects = readProjects();
    const QByteArray group = m_camera->title().toUtf8();
    // Upper bound for the stored index: three projects give 0 to 2, and no project gives 0 to 0
    // instead of 0 to -1.
    const int last = projects.isEmpty() ? 0 : int(projects.size()) - 1;
    m_curProjectIndex = int(readSetting(group.constData(), ProjectIndexKey, 0, 0, last));
    m_savePanel->setCurrentProject(m_curProjectIndex, false);
}

// Takes the camera as an argument because closeCamera has already cleared m_camera when it calls
// this. The camera must still exist, since its title names the settings group.
void KvCtrlPanel::closeInspection(KvCamera *camera)
{
    if (!m_savePanel || !classifierBound() || !camera)
        return;
    writeSetting(camera->title().toUtf8().constData(), ProjectIndexKey, m_curProjectIndex);
}

// The training rectangle (kind 5) and the prediction rectangle (kind 6) on the live
// view, shown while their panels are expanded and in use.
void KvCtrlPanel::showInspectionRects()
{
    if (!m_savePanel || !m_camera)
        return;
    auto *view = qobject_cast<KvVideoView *>(m_host->firstVideoView());
    if (!view)
        return;
    view->setAuxRect(AuxRectSaveRoi, m_camera->saveRoiRect());
    view->setAuxRect(AuxRectPredict, m_camera->predictRect());
    // The last argument is true to hide the rectangle, not to show it: a collapsed panel or an
    // empty project name hides the training rectangle.
    view->setAuxRectVisible(AuxRectSaveRoi,
                            m_savePanel->hideStatus() || m_savePanel->currentProject().isEmpty());
    view->setAuxRectVisible(AuxRectPredict, m_predict->hideStatus() || !m_predict->isPredicting());
}

ProjectMap KvCtrlPanel::readProjects()
{
    const ProjectMap projects = InspectionProjects(m_projectRoot).readProjects();
    if (m_savePanel && classifierBound()) {
        // Both lists come from the same map, so a row number means the same project in each;
        // onCurProjectChanged relies on this when it applies one index to both combos.
        m_savePanel->setProjects(projects);
        m_predict->setProjects(projects.keys());
    }
    return projects;
}

void KvCtrlPanel::onCreateProject(QString name, projectInfo info)
{
    if (!m_savePanel || !m_camera)
        return;
    const InspectionProjects store(m_projectRoot);
    QRect rect;
    QString modelPath;
    // Saving under the current project's name updates it: the rectangle is the one now set in the
    // camera and the model path is kept. Another name starts with the store's default model path.
    if (name == m_savePanel->currentProject()) {
        rect = m_camera->saveRoiRect();
        modelPath = info.modelPath;
    } else {
        const BITMAPINFOHEADER &frame = m_camera->frameHeader;
        // A rectangle is taken when its edges are in order, a single pixel included. A default
        // QRect has right -1 and left 0, so it falls back to half the frame each way: 1920 x 1080
        // gives 960 x 540 at the origin.
        rect = info.saveRect.left() <= info.saveRect.right() &&
                       info.saveRect.top() <= info.saveRect.bottom()
                   ? info.saveRect
                   : QRect(0, 0, frame.biWidth / 2, frame.biHeight / 2);
        modelPath = store.defaultModelPath(name);
    }
    KvCamera *cam = m_camera;
    // An unusable name or a folder that cannot be made ends here, writing nothing.
    if (!store.writeProject(name, info.typeColours, rect, modelPath,
                            [cam](const QString &file) { cam->saveProject(file); }))
        return;
    const ProjectMap projects = readProjects();
    onCurProjectChanged(int(projects.size()) - 1);
}

void KvCtrlPanel::onLoadProject(QString name)
{
    // An empty name comes from a list being refilled: no project is meant.
    const QString file = InspectionProjects(m_projectRoot).projectFile(name);
    if (!m_camera || file.isEmpty())
        return;
    // The panels hold copies of the camera's values, so the whole setup runs again after the load
    // to choose variants and fill the controls anew.
    m_camera->loadProject(file);
    setupCameraPanels();
}

void KvCtrlPanel::onCountProjectImages(const QString &name, const QString &type)
{
    if (!m_savePanel)
        return;
    // A negative result means there is no count to show, and the number on the panel stays as it
    // was.
    const int count = InspectionProjects(m_projectRoot).countImages(name, type);
    if (count >= 0)
        m_savePanel->setImageCount(type, count);
}

void KvCtrlPanel::onImageRoiSave(QImage image, QString type)
{
    if (!m_savePanel)
        return;
    const int count = InspectionProjects(m_projectRoot)
                          .saveTrainingImage(m_savePanel->currentProject(), type, image,
                                             QDateTime::currentDateTime());
    // A count only for an image that was written.
    if (count >= 0)
        m_savePanel->setImageCount(type, count);
}

void KvCtrlPanel::onCurProjectChanged(int index)
{
    if (!m_savePanel || !classifierBound())
        return;
    // Either panel's selection arrives here and is passed on to the other. Comparing the index
    // first leaves the combo that started the change alone and keeps the two from setting each
    // other in turn.
    m_curProjectIndex = index;
    if (m_savePanel->projectCombo()->currentIndex() != index)
        m_savePanel->setCurrentProject(index, false);
    if (m_predict->projectCombo()->currentIndex() != index)
        m_predict->setCurrentProject(index, false);
    if (auto *view = qobject_cast<KvVideoView *>(m_host->firstVideoView()))
        view->setPredictClasses(
            AuxRectPredict,
            m_savePanel->projects().value(m_savePanel->currentProject()).typeColours);
    // The training rectangle shows while a project is chosen.
    if (m_camera)
        onAuxRectChanged();
}

void KvCtrlPanel::onInitPredictModel(QString name)
{
    if (!m_savePanel || !classifierBound())
        return;
    // An unknown name yields a default projectInfo, not an error.
    const projectInfo info = m_savePanel->projects().value(name);
    const QRect r = info.saveRect;
    // QRect's right and bottom edges are inclusive, hence the + 1: left 10 and right 109 make a
    // width of 100.
    const int ready = classifierBinding->initNorvSmartPredictTool(
        r.right() - r.left() + 1, r.bottom() - r.top() + 1,
        m_savePanel->modelPath().toUtf8().constData());
    // The project is loaded whether or not the model is ready, and before the rectangle is sent,
    // so that the rectangle reaches the camera after its new setup. A negative result sends no
    // rectangle but is still reported to the prediction panel.
    onLoadProject(name);
    if (ready >= 0)
        emit predictRectChanged(r);
    emit initPredictModelFini(ready);
}
