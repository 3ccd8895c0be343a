/*
 * Gives every view page its common behaviour: it lays a canvas out between two scroll bars, turns
 * wheel, bar and fit requests into zoom and offset changes, and runs the save dialog and save
 * command. A fit or percent request goes through setZoom to the canvas and then through
 * updateScrollBars, which recomputes the bars; a moved bar comes back through its valueChanged
 * slot as a new offset. The constructor makes no canvas, so a concrete view has to call
 * attachCanvas first. Saving runs from saveImage through savePath to the virtual save, which the
 * base refuses.
 */
#include "canvas/kvview.h"

#include "base/appglobals.h"
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "canvas/kvcanvasmath.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvwidget.h"
#include "canvas/measureunits.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

// Ends with the ";;" separator because savePath appends one more translated entry with the pattern
// (*).
const char kSaveFilter[] = "PNG (*.png);;JPEG (*.jpg);;TIFF (*.tif *.tiff);;FITS (*.fits);;";

// Filter words and the extension each appends unless the name already has one of
// its own extensions (compared without case).
struct FilterSuffix
{
    // Searched for as a case-sensitive part of the selected filter; the first table row that
    // matches decides.
    const char *word;
    const char *append;
    // A format with one extension leaves the second slot null, so each slot is tested before it is
    // compared.
    const char *accepted[2];
};
constexpr FilterSuffix kFilterSuffixes[] = {
    {"PNG", "png", {"png", nullptr}},
    {"JPEG", "jpg", {"jpg", "jpeg"}},
    {"TIFF", "tif", {"tif", "tiff"}},
    {"FITS", "fits", {"fits", nullptr}},
};

} // namespace

KvView::KvView(QWidget *parent) : QWidget(parent)
{
    // Both enums are signal arguments; registering them by name lets Qt copy them into queued
    // connections.
    qRegisterMetaType<eViewType>("eViewType");
    qRegisterMetaType<eMMsg>("eMMsg");
    m_verticalBar = new QScrollBar(Qt::Vertical, this);
    m_verticalBar->setFixedWidth(dpiScale(14));
    m_verticalBar->hide();
    // With tracking on, valueChanged arrives during a drag, so the canvas scrolls before the
    // handle is released.
    m_verticalBar->setTracking(true);
    m_horizontalBar = new QScrollBar(Qt::Horizontal, this);
    m_horizontalBar->setFixedHeight(dpiScale(14));
    m_horizontalBar->hide();
    m_horizontalBar->setTracking(true);

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(2);
    outer->setContentsMargins(0, 0, 0, 0);
    m_canvasRow = new QHBoxLayout;
    m_canvasRow->setSpacing(2);
    m_canvasRow->setContentsMargins(0, 0, 0, 0);
    m_canvasRow->addWidget(m_verticalBar);
    outer->addLayout(m_canvasRow);
    auto *barRow = new QHBoxLayout;
    // The right margin, as wide as the vertical bar's size hint, stops the horizontal bar short of
    // the column the vertical bar occupies.
    barRow->setContentsMargins(0, 0, m_verticalBar->sizeHint().width(), 0);
    barRow->addWidget(m_horizontalBar);
    outer->addLayout(barRow);

    connect(m_verticalBar, &QScrollBar::valueChanged, this, &KvView::onVerScrollBarChanged);
    connect(m_horizontalBar, &QScrollBar::valueChanged, this, &KvView::onHorScrollBarChanged);
}

KvView::~KvView() = default;

// Call once per canvas, with none attached: the old pointer is simply overwritten. The stretch of
// 1 gives the canvas the spare width of the row, and the layout makes it a child of this view.
void KvView::attachCanvas(KvWidget *canvas)
{
    m_canvas = canvas;
    m_canvasRow->insertWidget(0, canvas, 1);
    connect(canvas, &KvWidget::postCustomMsg, this, &KvView::customMeasureMsg);
    // postProMsg is overloaded; only the three-argument form matches profileMsg and is passed on.
    connect(canvas, qOverload<int *, int, bool>(&KvWidget::postProMsg), this, &KvView::profileMsg);
    if (QUndoStack *stack = canvas->undoStack())
        connect(stack, &QUndoStack::canUndoChanged, this, &KvView::canUndoChanged);
}

// Clearing the pointer sends the forwarding methods back to their neutral answers, and makes a
// second call harmless.
void KvView::deleteCanvas()
{
    delete m_canvas;
    m_canvas = nullptr;
}

// Does not test for a canvas itself: setZoom and the offset setters return before calling it when
// there is none.
void KvView::canvasViewChanged()
{
    m_canvas->update();
}

bool KvView::canvasCanUndo() const
{
    QUndoStack *stack = m_canvas ? m_canvas->undoStack() : nullptr;
    return stack && stack->canUndo();
}

void KvView::initCanvas(int, int, int) {}
void KvView::syncImageSize()
{
    if (m_canvas)
        m_canvas->syncImageSize();
}
KvMeasureManager *KvView::measureManager()
{
    return m_canvas ? m_canvas->measureManager() : nullptr;
}
QPointF KvView::viewCenter()
{
    return m_canvas ? m_canvas->viewCenter() : QPointF(0, 0);
}

// Counts image pixels, not screen pixels. A 4000 pixel wide image in a 1000 pixel viewport at zoom
// 0.5 gives 1000 / 0.5 = 2000; at zoom 0.1 the viewport would hold 10000, so the result is capped
// at 4000.
double KvView::visibleImageWidth()
{
    const double z = zoom();
    const double viewport = z > 0 ? viewportSize().width() / z : viewportSize().width();
    return qMin(double(imageSize().width()), viewport);
}

QString KvView::sizeText()
{
    const QSize s = imageSize();
    if (s.width() > 0 && s.height() > 0)
        return QString::number(s.width()) + QStringLiteral(" x ") + QString::number(s.height());
    return QString();
}

QString KvView::resolutionText()
{
    return QString();
}

// A null manager and a resolution of zero or less both read "NA", still followed by the unit.
// Other values get two decimals, so 0.3456 reads 0.35.
QString KvView::managerResolutionText(const KvMeasureManager *manager)
{
    const double resolution = manager ? manager->resolution : 0.0;
    const QString value =
        resolution > 0 ? QString::number(resolution, 'f', 2) : QStringLiteral("NA");
    return i18nText("ids_res") + QStringLiteral(": ") + value + QLatin1Char(' ') +
           i18nText("IDD_CALIBRATE.pm");
}
bool KvView::isModified()
{
    return false;
}
bool KvView::isLive()
{
    return false;
}
void KvView::setRunning(bool running)
{
    m_running = running;
}
double KvView::zoom()
{
    return m_canvas ? m_canvas->zoom() : 1.0;
}
bool KvView::showSharedFrame(const QImage &)
{
    return false;
}

QImage KvView::image()
{
    return QImage();
}
bool KvView::canKeepLayers()
{
    return true;
}
// A cancelled dialog and a failed write both come back from saveImage as an empty string, and so
// as false. Whether the shapes are kept as a record or burned in is the service's measureWithLayer
// setting.
bool KvView::closeView(bool save)
{
    if (!save)
        return true;
    return !saveImage(false, KvCanvasServices::instance().measureWithLayer()).isEmpty();
}
void KvView::setWatermark(const QString &text)
{
    if (m_canvas)
        m_canvas->setOverlayText(text);
}
QString KvView::watermark()
{
    return m_canvas ? m_canvas->overlayText() : QString();
}
// Repaints even when the zoom is unchanged, but leaves the scroll bars alone; applyFit and
// setZoomPercent therefore call updateScrollBars right after it.
void KvView::setZoom(const double &z)
{
    if (!m_canvas)
        return;
    if (std::fabs(m_canvas->zoom() - z) > 0.000001)
        m_canvas->setZoom(z);
    canvasViewChanged();
}
QSize KvView::viewportSize()
{
    return m_canvas ? m_canvas->size() : QSize(-1, -1);
}
QSize KvView::imageSize()
{
    return m_canvas ? m_canvas->imageSize() : QSize(-1, -1);
}
QSize KvView::contentSize()
{
    return imageSize();
}
bool KvView::save(const QString &, const bool &)
{
    return false;
}
void KvView::setVerticalOffset(const int &y)
{
    if (!m_canvas)
        return;
    m_canvas->setVerticalOffset(y);
    canvasViewChanged();
}
void KvView::setHorizontalOffset(const int &x)
{
    if (!m_canvas)
        return;
    m_canvas->setHorizontalOffset(x);
    canvasViewChanged();
}
QPoint KvView::scrollOffset()
{
    return m_canvas ? m_canvas->scrollOffset() : QPoint(0, 0);
}

// Bar value 12 sets offset 120. This also runs when updateScrollBars moves the bar, because
// setValue emits valueChanged, so the offset is then rewritten as a multiple of ten.
void KvView::onVerScrollBarChanged(int y)
{
    setVerticalOffset(10 * y);
}

void KvView::onHorScrollBarChanged(int x)
{
    setHorizontalOffset(10 * x);
}

// Takes the smaller of the two ratios so that both sides fit: content of 4000 x 3000 in a viewport
// of 1000 x 600 gives 25 and 20 percent, hence 20. The zero test protects the divisions.
void KvView::fitWindow()
{
    const QSize content = contentSize();
    if (content.width() == 0 || content.height() == 0)
        return;
    const QSize viewport = viewportSize();
    const double ratio = 100.0 * qMin(double(viewport.width()) / content.width(),
                                      double(viewport.height()) / content.height());
    applyFit(ratio, true, false);
}

// Uses the exact percentage instead of a zoom step: 3000 pixels of content in a 1000 pixel
// viewport give 33.33, which applyFit cuts to 33 and applies as zoom 0.33.
void KvView::fitWidth()
{
    const QSize content = contentSize();
    if (content.width() == 0 || content.height() == 0)
        return;
    applyFit(double(viewportSize().width()) * 100 / content.width(), false, true);
}

void KvView::fitHeight()
{
    const QSize content = contentSize();
    if (content.width() == 0 || content.height() == 0)
        return;
    applyFit(double(viewportSize().height()) * 100 / content.height(), false, true);
}

// Without exact the zoom becomes the predefined step chosen for the ratio; with it, the whole
// percentage itself. Both signals go out in either case, and scaleValueChanged carries the
// truncated ratio even when a step was applied.
void KvView::applyFit(double ratio, bool toWindow, bool exact)
{
    const int index = KvCanvasMath::fitStepIndex(ratio);
    m_fittedToWindow = toWindow;
    // Truncates, so a ratio below 1 percent becomes 0; the exact branch skips that value, as a
    // zoom of 0 must not reach the canvas.
    const int val = int(ratio);
    if (!exact) {
        const double z = KvCanvasMath::zoomStepPercent(index) / 100.0;
        setZoom(z);
        updateScrollBars(z);
    } else if (val != 0) {
        const double z = val / 100.0;
        if (z > 0) {
            setZoom(z);
            updateScrollBars(z);
        }
    }
    emit scaleIndexChanged(index);
    emit scaleValueChanged(val);
}

// Zero and negative percentages are ignored. Unlike applyFit, it emits no scale signals.
void KvView::setZoomPercent(const int &percent)
{
    if (percent == 0)
        return;
    const double z = percent / 100.0;
    if (z > 0) {
        setZoom(z);
        updateScrollBars(z);
    }
}

int KvView::zoomIndex()
{
    return KvCanvasMath::zoomIndexFor(zoom());
}

void KvView::updateScrollBars(const double &z)
{
    // Written as a negation so that NaN is rejected along with zero and negative values.
    if (!(z > 0))
        return;
    const QSize viewport = viewportSize();
    const QSize image = imageSize();
    // Read before the bars are touched: setRange can clamp a bar's old value and emit
    // valueChanged, whose slot overwrites the canvas offset. The values set below come from this
    // earlier reading.
    const QPoint offset = scrollOffset();

    // The range is set before the value, so the value is never clamped to the
    // range of the previous zoom.
    const KvCanvasMath::ScrollAxis h =
        KvCanvasMath::scrollAxis(image.width(), viewport.width(), z, offset.x());
    if (h.overflow) {
        m_horizontalBar->setRange(h.minimum, h.maximum);
        if (m_horizontalBar->value() != h.value)
            m_horizontalBar->setValue(h.value);
        m_horizontalBar->show();
    } else {
        // An axis that fits returns to offset 0, with the image centre at the widget centre.
        // Otherwise an offset left from a larger zoom would remain while the bar that could undo
        // it is hidden.
        setHorizontalOffset(0);
        m_horizontalBar->hide();
    }
    const KvCanvasMath::ScrollAxis v =
        KvCanvasMath::scrollAxis(image.height(), viewport.height(), z, offset.y());
    if (v.overflow) {
        m_verticalBar->setRange(v.minimum, v.maximum);
        if (m_verticalBar->value() != v.value)
            m_verticalBar->setValue(v.value);
        m_verticalBar->show();
    } else {
        setVerticalOffset(0);
        m_verticalBar->hide();
    }
}

// Keeps the zoom and only recomputes the bars, since the viewport size decides whether each axis
// overflows.
void KvView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const double z = zoom();
    if (z > 0)
        updateScrollBars(z);
}

// Ctrl asks for zoom even with other modifiers held, while valueWheel needs no modifier at all.
// Other combinations go to QWidget, which ignores the event so that the parent can have it.
void KvView::wheelEvent(QWheelEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::ControlModifier) {
        emit zoomWheel(event->angleDelta().y());
        event->accept();
    } else if (mods == Qt::NoModifier) {
        emit valueWheel(event->angleDelta().y());
        event->accept();
    } else {
        QWidget::wheelEvent(event);
    }
}

// Loops until a name is accepted. Reselect reopens the dialog with the defaults read again;
// cancelling either dialog returns an empty string.
QString KvView::savePath()
{
    KvCanvasServices &services = KvCanvasServices::instance();
    const QString filterText =
        QLatin1String(kSaveFilter) + i18nText("ids_allsupported") + QStringLiteral("(*)");
    for (;;) {
        QString selected = services.defaultImgFmt();
        QString name =
            services.saveFileDialog(this, services.defaultWorkDir(), filterText, &selected);
        if (name.isEmpty())
            return QString();
        if (!isCommonImageSuffix(name, &selected)) {
            KvMessageBox box(services.messageParent(),
                             i18nText("IDD_SFT.com") +
                                 QStringLiteral("<p>  JPEG(*.jpg;*.jpeg)<p>  PNG(*.png)"
                                                "<p>  TIFF(*.tif;*.tiff)"),
                             KvMessageBox::Continue | KvMessageBox::Reselect | KvMessageBox::Cancel,
                             KvMessageBox::Continue);
            const int answer = box.exec();
            if (answer == KvMessageBox::Reselect)
                continue;
            if (answer != KvMessageBox::Continue)
                return QString();
        }
        // Stored only once the name is accepted, so an abandoned choice does not become the
        // default filter.
        services.setDefaultImgFmt(selected);
        // The dot is searched in the whole path. For "/a.b/scan" the extension becomes "b/scan",
        // which matches no format, so a suffix is still added.
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
        // With the TIFF filter "scan.TIF" stays as it is, while "scan.png" goes to appendSuffix
        // with "tif". A filter containing none of the words leaves the name as typed.
        for (const FilterSuffix &fs : kFilterSuffixes) {
            if (!selected.contains(QLatin1String(fs.word)))
                continue;
            bool has = false;
            for (const char *a : fs.accepted)
                has = has || (a && ext.compare(QLatin1String(a), Qt::CaseInsensitive) == 0);
            if (!has)
                appendSuffix(name, fs.append);
            break;
        }
        return name;
    }
}

QString KvView::saveImage(bool quick, bool withLayer)
{
    KvCanvasServices &services = KvCanvasServices::instance();
    const QString path = quick ? services.makeSavePath(false) : savePath();
    if (path.isEmpty())
        return QString();
    if (!save(path, withLayer)) {
        // The canvas says why when it knows (a record the format cannot hold).
        const QString why = m_canvas ? m_canvas->saveErrorText() : QString();
        // The path is escaped because the message can be shown as rich text, where a "<" in a file
        // name would be read as markup.
        KvMessageBox box(services.messageParent(),
                         why.isEmpty() ? i18nFormat("ids_savefilefail2", {path.toHtmlEscaped()})
                                       : why,
                         KvMessageBox::Ok, KvMessageBox::Ok);
        box.exec();
        return QString();
    }
    if (quick)
        return path;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // "/data/run/a.png" makes "/data/run" the next default folder and returns "a.png". For
    // "/a.png" the slash is at 0, so the folder is left unchanged and the whole path is returned.
    if (slash >= 1) {
        services.setDefaultWorkDir(path.left(slash));
        if (slash != path.size() - 1)
            return path.mid(slash + 1);
    }
    return path;
}
