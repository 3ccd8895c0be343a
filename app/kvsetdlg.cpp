/*
 * Builds the settings window and switches its pages. One loop makes a button, a page and a hidden
 * tab for each id, so the Page value, the pageKeys index, the button id and the tab index are the
 * same number. A click travels through the button group's idClicked to onButtonClicked, which
 * changes the tab. Edits stay in the pages: OK and Cancel just close the dialog with a result, and
 * the caller takes the values from the panels.
 */
#include "app/kvsetdlg.h"

#include "app/kvcamsidepanel.h"
#include "app/kvlangpanel.h"
#include "app/kvoptionpanel.h"
#include "app/kvsavepanel.h"
#include "app/kvshapesetpanel.h"
#include "app/kvstitchsetpanel.h"
#include "base/appglobals.h"
#include "base/i18n.h"
#include "canvas/kvcalibmanagerpanel.h"
#include "panels/xy/kvxycontrolpanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Button texts, in page order.
const char *const pageKeys[KvSetDlg::PageCount] = {
    "ids_quicksave", "ids_record", "ids_misclang",   "ids_measurelist",  "ids_object",
    "ids_beilv",     "ids_stitch", "ids_camsidebar", "IDD_XYCONTROL.xy",
};
} // namespace

KvSetDlg::KvSetDlg(QWidget *parent, const SaveNamingPair &rules) : QDialog(parent)
{
    setObjectName(QStringLiteral("setDlg"));
    // CustomizeWindowHint turns off the default window decorations, so the title and the close
    // button have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(i18nText("ids_option"));

    auto *column = new QFrame(this);
    column->setFrameShape(QFrame::StyledPanel);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(2);
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);

    m_stack = new QTabWidget(this);
    // The tab widget serves as a plain page stack; visible tabs would repeat the button column,
    // and without texts.
    m_stack->tabBar()->hide();
    m_stack->setContentsMargins(0, 0, 0, 0);

    for (int id = 0; id < PageCount; ++id) {
        auto *button = new QPushButton(i18nText(pageKeys[id]), column);
        button->setCheckable(true);
        m_buttons->addButton(button, id);
        columnLayout->addWidget(button);
        // The calibration list and the XY stage page come with their own classes;
        // until then they hold their place empty.
        QWidget *page = nullptr;
        switch (id) {
        case PageImageSave:
        case PageVideoSave: {
            auto *save = new KvSavePanel(id == PageVideoSave, m_stack);
            save->setRule(rules);
            (id == PageImageSave ? m_imageSave : m_videoSave) = save;
            page = save;
            break;
        }
        case PageLanguage:
            page = m_lang = new KvLangPanel(m_stack);
            break;
        case PageColumns:
            page = m_option = new KvOptionPanel(m_stack);
            break;
        case PageShapes:
            page = m_shapeSet = new KvShapeSetPanel(m_stack);
            break;
        case PageStitch:
            page = m_stitch = new KvStitchSetPanel(m_stack);
            break;
        case PageCameraSide:
            page = m_camSide = new KvCamSidePanel(m_stack);
            break;
        case PageCalibration:
            page = m_calibManager = new KvCalibManagerPanel(m_stack);
            break;
        case PageXY:
            // Built also without the accessory library; it then holds no controller.
            m_xyPage = new KvXYControlPanel(m_stack);
            // The page's two signals are passed outwards, while onMoveStep runs inwards: emitting
            // it on the dialog calls stepMove on the page.
            connect(m_xyPage, &KvXYControlPanel::movePlatform, this, &KvSetDlg::movePlatform);
            connect(m_xyPage, &KvXYControlPanel::initFinished, this, &KvSetDlg::initFinished);
            connect(this, &KvSetDlg::onMoveStep, m_xyPage, &KvXYControlPanel::stepMove);
            page = m_xyPage;
            break;
        default:
            page = new QWidget(m_stack);
            break;
        }
        // Each id must add exactly one page, in order: a skipped one would shift the later tab
        // indexes, and their buttons would open the wrong pages.
        m_pages.append(page);
        m_stack->addTab(page, QString());
    }
    columnLayout->addStretch(1);
    connect(m_buttons, &QButtonGroup::idClicked, this, &KvSetDlg::onButtonClicked);

    auto *frames = new QHBoxLayout;
    frames->setSpacing(5);
    frames->addWidget(column);
    frames->addWidget(m_stack, 1);

    auto *cancel = new QPushButton(i18nText("ids_cancel"), this);
    auto *ok = new QPushButton(i18nText("ids_ok"), this);
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
    connect(ok, &QPushButton::released, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(frames, 1);
    layout->addLayout(buttons);

    // The line height of the application's default font.
    setFixedSize(sizeFor(QFontMetrics(QApplication::font()).height(),
                         languageCount > 0 ? languageCount : 21));

    // setChecked does not emit idClicked, so the tab is set separately. showXYPage uses click(),
    // which does emit it and needs no second step.
    m_buttons->button(PageImageSave)->setChecked(true);
    m_stack->setCurrentIndex(PageImageSave);
}

QSize KvSetDlg::sizeFor(int h, int n)
{
    // Multiplies before halving, since 7 / 2 alone would be cut to 3. With h = 16 and n = 21 the
    // product is 336, which gives 1176 by 840. Odd products round down: h = 15 and n = 3 give 157
    // by 112.
    return QSize((n * h * 7) / 2, (n * h * 5) / 2);
}

bool KvSetDlg::isStageConnected() const
{
    // The pointer is null until the constructor's loop reaches PageXY. Later the page exists with
    // or without a stage, so the controller has to be asked for as well.
    return m_xyPage && m_xyPage->hasController();
}

void KvSetDlg::showXYPage()
{
    m_buttons->button(PageXY)->click();
}

int KvSetDlg::currentPage() const
{
    return m_stack->currentIndex();
}

void KvSetDlg::onButtonClicked(int id)
{
    // The slot is public, so an id outside the pages is ignored and the shown page stays.
    if (id >= 0 && id < PageCount)
        m_stack->setCurrentIndex(id);
}
