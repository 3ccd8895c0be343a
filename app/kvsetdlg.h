#pragma once

#include <QDialog>
#include <QList>
#include <QSize>

class KvCalibManagerPanel;
class KvCamSidePanel;
class KvLangPanel;
class KvOptionPanel;
class KvSavePanel;
class KvShapeSetPanel;
class KvStitchSetPanel;
class KvXYControlPanel;
class QButtonGroup;
class QTabWidget;
struct SaveNamingPair;

// The settings dialog: a column of page buttons on the left, one page at a time
// on the right, Cancel and OK below. The main window fills every page before it
// shows the dialog and reads the pages back after OK. It relays the XY stage
// page's signals, so that jog requests and stage positions pass through it
// whether it is shown or not.
class KvSetDlg : public QDialog
{
    Q_OBJECT
public:
    enum Page
    {
        PageImageSave = 0,
        PageVideoSave = 1,
        PageLanguage = 2,
        PageColumns = 3,
        PageShapes = 4,
        PageCalibration = 5,
        PageStitch = 6,
        PageCameraSide = 7,
        PageXY = 8,
        PageCount = 9,
    };

    // The save pages start with the given rules (the shell's image and video rules).
    explicit KvSetDlg(QWidget *parent, const SaveNamingPair &rules);

    // True while the XY stage page holds a stage controller.
    bool isStageConnected() const;
    // Shows the XY stage page as if its button was pressed.
    void showXYPage();
    int currentPage() const;
    QWidget *page(int id) const { return m_pages.value(id); }
    KvSavePanel *imageSavePanel() const { return m_imageSave; }
    KvSavePanel *videoSavePanel() const { return m_videoSave; }
    KvLangPanel *langPanel() const { return m_lang; }
    KvOptionPanel *optionPanel() const { return m_option; }
    KvShapeSetPanel *shapeSetPanel() const { return m_shapeSet; }
    KvStitchSetPanel *stitchSetPanel() const { return m_stitch; }
    KvCamSidePanel *camSidePanel() const { return m_camSide; }
    KvCalibManagerPanel *calibManagerPanel() const { return m_calibManager; }
    QButtonGroup *pageButtons() const { return m_buttons; }

    // The dialog's fixed size for a default-font line height h and n languages.
    static QSize sizeFor(int h, int n);
    KvXYControlPanel *xyPage() const { return m_xyPage; }

signals:
    void onMoveStep(int axis, int dir);
    void movePlatform(int div, int offsetX, int offsetY);
    void initFinished(bool ok);

public slots:
    void onButtonClicked(int id);

private:
    QButtonGroup *m_buttons = nullptr;
    QTabWidget *m_stack = nullptr;
    QList<QWidget *> m_pages;
    KvSavePanel *m_imageSave = nullptr;
    KvSavePanel *m_videoSave = nullptr;
    KvLangPanel *m_lang = nullptr;
    KvOptionPanel *m_option = nullptr;
    KvShapeSetPanel *m_shapeSet = nullptr;
    KvStitchSetPanel *m_stitch = nullptr;
    KvCamSidePanel *m_camSide = nullptr;
    KvCalibManagerPanel *m_calibManager = nullptr;
    KvXYControlPanel *m_xyPage = nullptr;
};
