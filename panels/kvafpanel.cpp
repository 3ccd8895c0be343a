/*
 * Ties the focus and zoom sliders, their step buttons and the mode radios to the camera in both
 * directions. User input, from a slider or a step button, ends in a slider's valueChanged, whose
 * handler updates the labels and emits the new position. Values from the camera enter through
 * setFocusPosition() and setZoom(), which move the sliders silently so that nothing is echoed.
 * When a camera opens, setFocusPosition() with limits has to come before setZoom(), because it
 * clears the zoom flag and may show the millimetre labels that setZoom() then hides for a zoom
 * camera.
 */
#include "panels/kvafpanel.h"

#include "base/appglobals.h"
#include "base/i18n.h"
#include "panels/kvstepbutton.h"
#include "panels/panelformat.h"
#include "panels/silentsetters.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
constexpr int RepeatMs = 100;
constexpr int AfHideCode = 13;

QString mmText(double micrometres)
{
    // Takes micrometres: 2500 becomes 2.5 and reads "2.50mm".
    return fixedText(micrometres / 1000.0, 2) + QStringLiteral("mm");
}

QString zoomText(int value)
{
    // The slider counts tenths of a magnification: 15 reads "1.5x".
    return fixedText(value / 10.0, 1) + QLatin1Char('x');
}

QSlider *makeVerticalSlider()
{
    auto *s = new QSlider(Qt::Vertical);
    s->setMinimumHeight(dpiScale(160));
    s->setFixedWidth(dpiScale(10));
    return s;
}

KvStepButton *makeStepButton(const char *text, int delta)
{
    auto *b = new KvStepButton(QString::fromLatin1(text), delta, RepeatMs);
    b->setFixedSize(dpiScale(20), dpiScale(20));
    return b;
}

// One single step through the slider's value, so its valueChanged handler reports it.
void stepSlider(QSlider *slider, int delta)
{
    // The sign of delta alone counts, the size comes from the slider's singleStep. The result is
    // held within the range, and at an end the value does not change, so no valueChanged follows.
    const int target = delta > 0 ? qMin(slider->value() + slider->singleStep(), slider->maximum())
                                 : qMax(slider->value() - slider->singleStep(), slider->minimum());
    slider->setValue(target);
}
} // namespace

KvAfPanel::KvAfPanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    // Called from this constructor because virtual calls made while the base class is being
    // constructed would not reach the overrides of this class.
    init();
}

void KvAfPanel::initTitle()
{
    makeTitle("af", "ids_af", m_parent);
}

void KvAfPanel::hideStatusChanged()
{
    emit afPanelHideStatusChanged(AfHideCode);
}

void KvAfPanel::initUI()
{
    m_autoRadio = new QRadioButton(i18nText("ids_auto"));
    m_manualRadio = new QRadioButton(i18nText("ids_mau"));
    m_once = new QPushButton(i18nText("ids_once"));
    m_reset = new QPushButton(i18nText("ids_reset"));
    m_focus = makeVerticalSlider();
    m_zoom = makeVerticalSlider();
    m_focusUp = makeStepButton("+", +1);
    m_focusDown = makeStepButton("-", -1);
    m_zoomUp = makeStepButton("+", +1);
    m_zoomDown = makeStepButton("-", -1);
    m_zoomCaption = new QLabel(i18nText("IDD_ZOOM.t"));
    m_focusCaption = new QLabel(i18nText("ids_focus"));
    m_focusMax = new QLabel(QStringLiteral("0"));
    m_focusCur = new QLabel;
    m_focusMin = new QLabel(QStringLiteral("0"));
    m_mmMax = new QLabel(QStringLiteral("0"));
    m_mmCur = new QLabel;
    m_mmMin = new QLabel(QStringLiteral("0"));
    m_zoomMax = new QLabel;
    m_zoomCur = new QLabel;
    m_zoomMin = new QLabel;

    // clicked is not emitted by setChecked(), so setAfMode() can check a radio without sending a
    // mode back to the camera.
    connect(m_autoRadio, &QRadioButton::clicked, this, &KvAfPanel::onRadioBtnClicked);
    connect(m_manualRadio, &QRadioButton::clicked, this, &KvAfPanel::onRadioBtnClicked);
    // One-shot and reset share the mode signal with the radios: 0 manual, 1 auto, 2 once, 3 reset.
    connect(m_once, &QPushButton::clicked, this, [this] { emit clickedAfMode(2); });
    connect(m_reset, &QPushButton::clicked, this, [this] { emit clickedAfMode(3); });
    connect(m_focus, &QSlider::valueChanged, this, &KvAfPanel::onValueChangedPosition);
    connect(m_zoom, &QSlider::valueChanged, this, &KvAfPanel::onValueChangedZoom);
    for (QSlider *s : {m_focus, m_zoom}) {
        connect(s, &QSlider::sliderPressed, this, &KvAfPanel::sliderPressed);
        connect(s, &QSlider::sliderReleased, this, &KvAfPanel::sliderReleased);
    }
    for (KvStepButton *b : {m_focusUp, m_focusDown})
        connect(b, &KvStepButton::stepped, this, [this](int d) { stepSlider(m_focus, d); });
    for (KvStepButton *b : {m_zoomUp, m_zoomDown})
        connect(b, &KvStepButton::stepped, this, [this](int d) { stepSlider(m_zoom, d); });

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // Columns 0 to 2 belong to the zoom, 5 and 6 to the millimetre labels, 7 to 9 to the focus and
    // 10 to the radios. The sliders span rows 1 to 5, between the plus buttons in row 0 and the
    // minus buttons in row 6. setZoom() relies on the zoom columns being 0 to 2.
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(3);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->addWidget(m_zoomCaption, 0, 0, 1, 2, right);
    m_grid->addWidget(m_zoomUp, 0, 2, Qt::AlignCenter);
    m_grid->addWidget(m_focusUp, 0, 7, Qt::AlignCenter);
    m_grid->addWidget(m_focusCaption, 0, 8, 1, 2, left);
    m_grid->addWidget(m_autoRadio, 0, 10, left);
    m_grid->addWidget(m_zoomMax, 1, 0, 1, 2, right);
    m_grid->addWidget(m_zoom, 1, 2, 5, 1, Qt::AlignCenter);
    m_grid->addWidget(m_mmMax, 1, 5, 1, 2, right);
    m_grid->addWidget(m_focus, 1, 7, 5, 1, Qt::AlignCenter);
    m_grid->addWidget(m_focusMax, 1, 8, 1, 2, left);
    m_grid->addWidget(m_manualRadio, 1, 10, left);
    m_grid->addWidget(m_zoomCur, 2, 0, 1, 2, right);
    m_grid->addWidget(m_mmCur, 2, 5, 1, 2, right);
    m_grid->addWidget(m_focusCur, 2, 8, 1, 2, left);
    m_grid->addWidget(m_zoomMin, 5, 0, 1, 2, right);
    m_grid->addWidget(m_mmMin, 5, 5, 1, 2, right);
    m_grid->addWidget(m_focusMin, 5, 8, 1, 2, left);
    m_grid->addWidget(m_zoomDown, 6, 2, Qt::AlignCenter);
    m_grid->addWidget(m_focusDown, 6, 7, Qt::AlignCenter);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_reset, 0, Qt::AlignBottom);
    buttons->addWidget(m_once, 0, Qt::AlignBottom);
    auto *content = new QVBoxLayout;
    content->addLayout(m_grid);
    content->addLayout(buttons);
    setContent(content);
}

void KvAfPanel::setFocusControlsEnabled(bool on)
{
    // The list type is spelled out because the pointers have different classes and would not
    // deduce to a common one. Reset, the radios and the zoom controls stay usable in auto mode.
    for (QWidget *w : std::initializer_list<QWidget *>{m_once, m_focus, m_focusUp, m_focusDown})
        w->setEnabled(on);
}

void KvAfPanel::onRadioBtnClicked()
{
    // sender() is valid while a signal is calling this slot; a direct call would get null and
    // count as manual.
    const bool autoMode = sender() == m_autoRadio;
    setFocusControlsEnabled(!autoMode);
    // Stored before the signal, so a receiver that asks isAutoMode() gets the new mode.
    m_auto = autoMode;
    emit clickedAfMode(autoMode ? 1 : 0);
}

void KvAfPanel::setAfMode(int mode)
{
    if (mode == 0 || mode == 1) {
        const bool autoMode = mode == 1;
        (autoMode ? m_autoRadio : m_manualRadio)->setChecked(true);
        setFocusControlsEnabled(!autoMode);
        m_auto = autoMode;
    } else {
        m_auto = true;
    }
}

QString KvAfPanel::millimetreText(int position) const
{
    const int focusMax = m_focus->maximum();
    // Without a travel to divide the absolute position stays at its minimum.
    const qint64 perStep = focusMax != 0 ? (qint64(m_absMax) - m_absMin) / focusMax : 0;
    // The position is scaled by whole micrometres per slider step. With limits 0 and 50000 and a
    // slider maximum of 1000 a step is 50, so position 500 gives 25000, shown as "25.00mm". The
    // 64-bit arithmetic keeps the product from overflowing an int.
    return mmText(double(m_absMin + qint64(position) * perStep));
}

void KvAfPanel::onValueChangedPosition(int value)
{
    m_mmCur->setText(millimetreText(value));
    m_focusCur->setText(QString::number(value));
    emit valuePositionChanged(value);
}

void KvAfPanel::showZoomText(int value)
{
    m_zoomCur->setText(zoomText(value));
}

void KvAfPanel::onValueChangedZoom(int value)
{
    showZoomText(value);
    emit valueZoomChanged(value);
}

void KvAfPanel::showMillimetres(bool shown)
{
    for (QLabel *l : {m_mmMax, m_mmCur, m_mmMin}) {
        l->setVisible(shown);
        // Ignored makes the layout disregard the label's size hint while it is hidden; Preferred
        // has to come back with the label so that its text gets room again.
        l->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                         shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
}

void KvAfPanel::showZoomColumn(bool shown)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_zoomCaption, m_zoomMax, m_zoomCur,
                                                       m_zoomMin, m_zoom, m_zoomUp, m_zoomDown})
        w->setVisible(shown);
}

void KvAfPanel::setFocusPosition(int pos, int min, int max, int absMin, int absMax)
{
    // A position report returns here, before the zoom flag, the limit labels and the absolute
    // travel are touched, so it cannot undo what the open-time call set up.
    if (min == 0 && max == 0) {
        setSliderSilently(m_focus, pos, 0, 0);
        return;
    }
    // An open-time call: the zoom call that follows decides afresh whether there is one.
    m_hasZoom = false;
    if (absMin != 0 || absMax != 0) {
        showMillimetres(true);
        m_absMin = absMin;
        m_absMax = absMax;
        m_mmMax->setText(mmText(absMax));
        m_mmMin->setText(mmText(absMin));
    } else {
        showMillimetres(false);
    }
    m_focusMax->setText(QString::number(max));
    m_focusMin->setText(QString::number(min));
    setSliderSilently(m_focus, pos, min, max);
}

void KvAfPanel::setZoom(int pos, int min, int max)
{
    if (min != 0 || max != 0) {
        m_hasZoom = true;
        showZoomColumn(true);
        // setFocusPosition() may just have shown these labels; beside a zoom column they are
        // hidden again.
        showMillimetres(false);
        m_zoomMax->setText(zoomText(max));
        m_zoomMin->setText(zoomText(min));
        // The silent setter does not run onValueChangedZoom(), so the label is written here from
        // the value the setter returns.
        showZoomText(setSliderSilently(m_zoom, pos, min, max));
        m_reset->setText(i18nText("ids_reset"));
    } else if (pos != 0 || m_hasZoom) {
        // After setZoom(10, 10, 45) a report of setZoom(0, 0, 0) lands here, because the zoom flag
        // is set, and the column stays. A non-zero position lands here even without the flag,
        // which it leaves unset.
        showZoomText(setSliderSilently(m_zoom, pos, 0, 0));
    } else {
        // Clears any minimum width and stretch of the zoom columns, so that they take up no room
        // once their widgets are hidden.
        for (int c = 0; c <= 2; ++c) {
            m_grid->setColumnMinimumWidth(c, 0);
            m_grid->setColumnStretch(c, 0);
        }
        showZoomColumn(false);
        showMillimetres(true);
        // The button text changes with the kind of camera, which is why the branch with limits
        // sets it back.
        m_reset->setText(i18nText("IDD_CAMERAAF.c"));
    }
    // Drops the grid's cached sizes, so the next layout pass reckons with the widgets now shown or
    // hidden.
    m_grid->invalidate();
}

void KvAfPanel::stepZoom(int direction)
{
    // Going through the slider makes onValueChangedZoom() emit the new position; at an end of the
    // range nothing is sent.
    stepSlider(m_zoom, direction > 0 ? 1 : -1);
}
