/*
 * Builds an edition-specific capture panel and turns its controls into signals for focus, light,
 * timed capture and watermark text. The constructor builds the widgets through init(), loads the
 * stored values into them and then starts a one-second timer; the destructor stops the timer and
 * writes the values back. The widgets themselves hold most of the state, so the capture getters
 * read them on demand, while m_running, m_captureMode and m_lightValue are kept apart. User
 * actions arrive through slots that emit signals, whereas setFocusPosition() and setLightValue()
 * bring values in from outside and move the sliders through the silent setters. Starting a timed
 * capture validates the inputs, locks them and leaves only the start button usable among the
 * controls of this class.
 */
#include "panels/kvoemcapturepanel_tovik.h"

#if defined(OSTREL_EDITION_Tovik)

#include "base/appglobals.h"
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "panels/endlabelledslider.h"
#include "panels/kvstepbutton.h"
#include "panels/silentsetters.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// These strings name entries in the user's settings store, so changing one makes the value saved
// under the old name unreachable. keyInterval and keyTotal hold seconds, keyMode holds 0, 1 or 2
// as in modeRadio(), and keyLight is the tick of the light lead time while keyLightVal is the
// light level.
const char *const keyDate = "OemCaptureWatermarkDate";
const char *const keyTime = "OemCaptureWatermarkTime";
const char *const keyTemp = "OemCaptureWatermarkTemp";
const char *const keyInterval = "OemCaptureTime";
const char *const keyNumber = "OemCaptureNumber";
const char *const keyTotal = "OemCaptureTotalTime";
const char *const keyLightComp = "OemCaptureLightComp";
const char *const keyMode = "OemCaptureMode";
const char *const keyLight = "OemCaptureLight";
const char *const keyLightVal = "OemCaptureLightVal";

// A stored integer, or def when absent or not a number.
int storedInt(const QSettings &s, const char *key, int def)
{
    bool ok = false;
    const int v = s.value(QLatin1String(key), def).toInt(&ok);
    return ok ? v : def;
}

// The row comes back without a parent; the layout it is added to takes it over. Stretch 3:1:1
// gives the caption three fifths of the stretchable width.
QHBoxLayout *stepRow(const char *captionKey, QWidget *plus, QWidget *minus)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    row->addWidget(new QLabel(i18nText(captionKey)), 3);
    row->addWidget(plus, 1);
    row->addWidget(minus, 1);
    return row;
}
} // namespace

KvOemCapturePanel_TOVIK::KvOemCapturePanel_TOVIK(QWidget *parent) : KvOemCapturePanel(nullptr)
{
    // The parent is stored before init(), since init() runs initTitle(), which by the KvPanel
    // convention hands m_parent to makeTitle().
    m_parent = parent;
    m_clock = [] { return QDateTime::currentDateTime(); };
    init();
    // This fills widgets that initUI() creates, so it has to follow init().
    readSettings();
    setRefreshTimer(true);
}

KvOemCapturePanel_TOVIK::~KvOemCapturePanel_TOVIK()
{
    // The child widgets still exist here, as QWidget deletes them only after this body has run;
    // writeSettings() depends on that because it reads them.
    setRefreshTimer(false);
    writeSettings();
}

// Called once by KvPanel::init(). Widgets are created without a parent and get one when their
// layout is installed on a group box. The sliders, radios and check boxes are connected through
// signals of user action (sliderReleased, sliderMoved, clicked), so readSettings() can fill them
// without starting a slot.
void KvOemCapturePanel_TOVIK::initUI()
{
    auto *content = new QVBoxLayout;
    content->addLayout(makeCaptureButtons());
    content->addLayout(makeResolutionGrid(5));

    // Focus motor.
    const int side = dpiScale(28);
    // The order coarse +, coarse -, fine +, fine - is relied on by the two stepRow() calls below
    // and by focusButton(i). The sign of the delta also picks the button's text, so the values 10,
    // -10, 2, -2 give +, -, +, -.
    const int deltas[4] = {CoarseStep, -CoarseStep, FineStep, -FineStep};
    for (int i = 0; i < 4; ++i) {
        m_focusButtons[i] =
            new KvStepButton(deltas[i] > 0 ? QStringLiteral("+") : QStringLiteral("-"), deltas[i]);
        m_focusButtons[i]->setFixedSize(side, side);
        connect(m_focusButtons[i], &KvStepButton::stepped, this,
                &KvOemCapturePanel_TOVIK::onFocusStep);
    }
    m_focusSlider = new QSlider(Qt::Vertical);
    connect(m_focusSlider, &QSlider::sliderReleased, this,
            &KvOemCapturePanel_TOVIK::onFocusSliderReleased);
    m_focusMaxLabel = new QLabel;
    m_focusMinLabel = new QLabel;
    auto *focusGroup = titledBox(i18nText("ids_focus"));
    auto *focusRow = new QHBoxLayout(focusGroup);
    auto *steps = new QVBoxLayout;
    steps->addLayout(stepRow("IDD_CAMERAMOTOR.c", m_focusButtons[0], m_focusButtons[1]));
    steps->addLayout(stepRow("IDD_CAMERAMOTOR.f", m_focusButtons[2], m_focusButtons[3]));
    auto *ends = new QVBoxLayout;
    ends->addWidget(m_focusMaxLabel);
    ends->addStretch();
    ends->addWidget(m_focusMinLabel);
    focusRow->addLayout(steps);
    focusRow->addStretch();
    focusRow->addLayout(ends);
    focusRow->addWidget(m_focusSlider);
    content->addWidget(focusGroup);

    // Light level.
    EndLabelledSlider light = makeEndLabelledSlider(EndLabelStyle::ValueBetween,
                                                    i18nText("ids_off"), i18nText("ids_high"), {});
    m_lightLabel = light.value;
    m_lightSlider = light.slider;
    connect(m_lightSlider, &QSlider::sliderMoved, this,
            &KvOemCapturePanel_TOVIK::onLightSliderMoved);
    auto *lightGroup = titledBox(i18nText("ids_lightsource"));
    lightGroup->setLayout(light.layout);
    content->addWidget(lightGroup);

    // Timed capture.
    auto spin = [](int min, int max) {
        auto *s = new QSpinBox;
        s->setRange(min, max);
        return s;
    };
    // These ranges also guard what readSettings() loads, because setValue() clamps: a stored count
    // of 0 becomes 1. The lower bound of 1 on the count and on the light lead time lets
    // captureCount() and lightCompensation() use 0 for "not chosen".
    m_intervalMin = spin(0, 999);
    m_intervalSec = spin(0, 60);
    m_loopRadio = new QRadioButton(i18nText("ids_lp"));
    m_countRadio = new QRadioButton(i18nText("ids_capnum"));
    m_count = spin(1, 9999);
    m_totalRadio = new QRadioButton(i18nText("ids_captt"));
    m_totalHours = spin(0, 199);
    m_totalMinutes = spin(0, 59);
    m_lightComp = new QCheckBox(i18nText("ids_capls"));
    m_lightCompSec = spin(1, 3600);
    m_start =
        new QPushButton(QIcon(QStringLiteral(":/images/tovikstart.svg")), i18nText("ids_strtdspz"));
    m_start->setFixedHeight(bigButtonSize);
    auto *timedGroup = titledBox(i18nText("ids_dspz"));
    auto *timedBox = new QVBoxLayout(timedGroup);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(i18nText("ids_capspan")), 0, 0, 1, 8);
    grid->addWidget(m_intervalMin, 0, 8, 1, 2);
    grid->addWidget(new QLabel(i18nText("ids_ssmi")), 0, 10);
    grid->addWidget(m_intervalSec, 0, 11, 1, 2);
    grid->addWidget(new QLabel(i18nText("ids_ssec")), 0, 13);
    grid->addWidget(m_loopRadio, 1, 0, 1, 8);
    grid->addWidget(m_countRadio, 2, 0, 1, 8);
    grid->addWidget(m_count, 2, 8, 1, 6);
    grid->addWidget(m_totalRadio, 3, 0, 1, 8);
    grid->addWidget(m_totalHours, 3, 8, 1, 2);
    grid->addWidget(new QLabel(i18nText("ids_sshr")), 3, 10);
    grid->addWidget(m_totalMinutes, 3, 11, 1, 2);
    grid->addWidget(new QLabel(i18nText("ids_ssmi")), 3, 13);
    grid->addWidget(m_lightComp, 4, 0, 1, 8);
    grid->addWidget(m_lightCompSec, 4, 8, 1, 5);
    grid->addWidget(new QLabel(i18nText("ids_ssec")), 4, 13);
    timedBox->addLayout(grid);
    timedBox->addWidget(m_start);
    // The three radios end up with the same parent, timedGroup, so Qt unchecks the others when one
    // is checked. The slot only has to update the spin boxes that depend on the choice.
    for (QRadioButton *r : {m_loopRadio, m_countRadio, m_totalRadio})
        connect(r, &QRadioButton::clicked, this, &KvOemCapturePanel_TOVIK::onCapModeRadioClicked);
    connect(m_lightComp, &QCheckBox::clicked, this, &KvOemCapturePanel_TOVIK::onCapCompCkbClicked);
    connect(m_start, &QPushButton::clicked, this, &KvOemCapturePanel_TOVIK::onCapBtnClicked);
    content->addWidget(timedGroup);

    // Watermark.
    const char *markKeys[3] = {"ids_date", "ids_time", "ids_stemp"};
    auto *values = new QHBoxLayout;
    auto *checks = new QHBoxLayout;
    values->addStretch();
    checks->addStretch();
    // Index 0 is the date, 1 the time and 2 the temperature. readSettings(), writeSettings() and
    // updateWatermark() use the same order, so a new or moved entry must be changed in all of
    // them.
    for (int i = 0; i < 3; ++i) {
        m_markValues[i] = new QLabel;
        m_markChecks[i] = new QCheckBox(i18nText(markKeys[i]));
        values->addWidget(new QLabel(i18nText(markKeys[i]) + QLatin1Char(':')));
        values->addWidget(m_markValues[i]);
        values->addStretch();
        checks->addWidget(m_markChecks[i]);
        checks->addStretch();
        connect(m_markChecks[i], &QCheckBox::clicked, this,
                &KvOemCapturePanel_TOVIK::updateWatermark);
    }
    auto *markGroup = new QGroupBox;
    auto *markBox = new QVBoxLayout(markGroup);
    markBox->addLayout(values);
    markBox->addWidget(new QLabel(i18nText("ids_watermark")));
    markBox->addLayout(checks);
    content->addWidget(markGroup);

    setContent(content);
}

// Any mode other than 1 or 2 gives the loop radio, the same fallback as in setCaptureModeRadio().
QRadioButton *KvOemCapturePanel_TOVIK::modeRadio(int mode) const
{
    return mode == 1 ? m_countRadio : mode == 2 ? m_totalRadio : m_loopRadio;
}

void KvOemCapturePanel_TOVIK::readSettings()
{
    const QSettings s;
    // Negative stored values are raised to 0 before being split. The default of 300 seconds
    // becomes 5 minutes and 0 seconds.
    const int interval = qMax(0, storedInt(s, keyInterval, DefaultInterval));
    m_intervalMin->setValue(interval / 60);
    m_intervalSec->setValue(interval % 60);
    m_count->setValue(storedInt(s, keyNumber, DefaultCount));
    // The total is split into hours and minutes, and leftover seconds are dropped: 86400 gives 24
    // h 0 min, and 5430 gives 1 h 30 min.
    const int total = qMax(0, storedInt(s, keyTotal, DefaultTotalTime));
    m_totalHours->setValue(total / 3600);
    m_totalMinutes->setValue(total % 3600 / 60);
    m_lightCompSec->setValue(storedInt(s, keyLightComp, DefaultLightComp));
    m_markChecks[0]->setChecked(s.value(QLatin1String(keyDate), false).toBool());
    m_markChecks[1]->setChecked(s.value(QLatin1String(keyTime), false).toBool());
    m_markChecks[2]->setChecked(s.value(QLatin1String(keyTemp), false).toBool());
    m_lightComp->setChecked(storedInt(s, keyLight, 0) != 0);
    // setChecked() emits no clicked signal, so onCapCompCkbClicked() does not run and the spin box
    // has to be matched to the tick here.
    m_lightCompSec->setEnabled(m_lightComp->isChecked());
    setCaptureModeRadio(storedInt(s, keyMode, 0));
    // Every negative value becomes -1, the one marker setLightValue() tests for "no level known
    // yet".
    m_lightValue = qMax(-1, storedInt(s, keyLightVal, -1));
}

void KvOemCapturePanel_TOVIK::writeSettings() const
{
    QSettings s;
    s.setValue(QLatin1String(keyInterval), captureIntervalSeconds());
    s.setValue(QLatin1String(keyNumber), m_count->value());
    // The spin boxes are read directly, not through captureTotalTime(), which returns 0 outside
    // total time mode. The hours and minutes, like the count and the light lead time, thus survive
    // a session in which their option was not chosen.
    s.setValue(QLatin1String(keyTotal),
               m_totalHours->value() * 3600 + m_totalMinutes->value() * 60);
    s.setValue(QLatin1String(keyLightComp), m_lightCompSec->value());
    s.setValue(QLatin1String(keyDate), m_markChecks[0]->isChecked());
    s.setValue(QLatin1String(keyTime), m_markChecks[1]->isChecked());
    s.setValue(QLatin1String(keyTemp), m_markChecks[2]->isChecked());
    // The numbers have to match what setCaptureModeRadio() takes when they are read back: 0 loop,
    // 1 count, 2 total time.
    s.setValue(QLatin1String(keyMode), m_countRadio->isChecked()  ? 1
                                       : m_loopRadio->isChecked() ? 0
                                                                  : 2);
    s.setValue(QLatin1String(keyLight), m_lightComp->isChecked() ? 1 : 0);
    // The level the user or the camera last set; -1 while none was ever known.
    s.setValue(QLatin1String(keyLightVal), m_lightValue);
}

void KvOemCapturePanel_TOVIK::setItemEnabled(int item, bool on)
{
    // Item 15 covers this panel's own controls, including the start button; other items go
    // straight to the base class, which is told about 15 as well.
    if (item == 15) {
        for (QWidget *w : std::initializer_list<QWidget *>{
                 m_focusButtons[0], m_focusButtons[1], m_focusButtons[2], m_focusButtons[3],
                 m_focusSlider, m_lightSlider, m_intervalMin, m_intervalSec, m_loopRadio,
                 m_countRadio, m_totalRadio, m_lightComp, m_start, m_markChecks[0], m_markChecks[1],
                 m_markChecks[2]})
            w->setEnabled(on);
        // These boxes depend on a radio or a check box, so enabling the group must not wake the
        // ones whose option is off. In count mode, for example, m_count comes back while the hours
        // and minutes stay grey.
        m_count->setEnabled(on && m_countRadio->isChecked());
        m_totalHours->setEnabled(on && m_totalRadio->isChecked());
        m_totalMinutes->setEnabled(on && m_totalRadio->isChecked());
        m_lightCompSec->setEnabled(on && m_lightComp->isChecked());
    }
    KvOemCapturePanel::setItemEnabled(item, on);
}

// The mapping is its own inverse, so it serves both directions, slider to motor and motor to
// slider. With a range of 0 to 100 a slider value of 30 means position 70, and position 70 gives
// 30 again.
int KvOemCapturePanel_TOVIK::focusPositionOf(int sliderValue) const
{
    // The slider shows the motor position upside down within its range.
    return m_focusSlider->minimum() + m_focusSlider->maximum() - sliderValue;
}

void KvOemCapturePanel_TOVIK::setFocusPosition(int position, int min, int max)
{
    // With min and max both 0 the end labels keep their last texts.
    if (min != 0 || max != 0) {
        m_focusMaxLabel->setText(QString::number(max));
        m_focusMinLabel->setText(QString::number(min));
    }
    // The mapping needs the new range, so the range goes first.
    setSliderRangeSilently(m_focusSlider, min, max);
    setSliderSilently(m_focusSlider, focusPositionOf(position), 0, 0);
}

// The delta applies to the slider value, so the motor position moves the opposite way. With a
// range of 0 to 100 and the slider at 30, a step of +10 puts the slider at 40 and emits position
// 60. At the end of the range the unchanged position is emitted again.
void KvOemCapturePanel_TOVIK::onFocusStep(int delta)
{
    m_focusSlider->setValue(m_focusSlider->value() + delta); // clamped to the motor's range
    emit focusValueChanged(focusPositionOf(m_focusSlider->value()));
}

// Connected to the release of the slider, so a drag sends one target position and not each value
// it passes.
void KvOemCapturePanel_TOVIK::onFocusSliderReleased()
{
    emit focusValueChanged(focusPositionOf(m_focusSlider->value()));
}

// Runs for the user's drag only, as setValue() does not emit sliderMoved. Storing the value makes
// it the level that setLightValue() later prefers and that writeSettings() saves.
void KvOemCapturePanel_TOVIK::onLightSliderMoved(int val)
{
    m_lightLabel->setText(QString::number(val));
    m_lightValue = val;
    emit lightValueChanged(val);
}

void KvOemCapturePanel_TOVIK::setLightValue(int value, int min, int max)
{
    // An empty range carries no usable level, so the call is dropped and the remembered level
    // stays as it was.
    if (min >= max)
        return;
    // With no level known, the incoming value is adopted and nothing is emitted. Otherwise the
    // remembered level wins after being fitted to the range, and it is sent out only if it differs
    // from the incoming one. For example, remembered 80, range 0 to 50 and incoming 20 give 50,
    // which is stored, emitted and shown.
    if (m_lightValue == -1) {
        m_lightValue = value;
    } else {
        m_lightValue = qBound(min, m_lightValue, max);
        if (m_lightValue != value)
            emit lightValueChanged(m_lightValue);
    }
    m_lightLabel->setText(QString::number(m_lightValue));
    setSliderSilently(m_lightSlider, m_lightValue, min, max);
}

void KvOemCapturePanel_TOVIK::setCaptureModeRadio(int mode)
{
    if (mode == 1) {
        m_countRadio->setChecked(true);
        // The box follows the radio's enabled state and is not simply switched on: while a timed
        // capture runs the radios are disabled, and a mode set by code must not unlock the box.
        m_count->setEnabled(m_countRadio->isEnabled());
        m_totalHours->setEnabled(false);
        m_totalMinutes->setEnabled(false);
    } else if (mode == 2) {
        m_totalRadio->setChecked(true);
        m_count->setEnabled(false);
        m_totalHours->setEnabled(m_totalRadio->isEnabled());
        m_totalMinutes->setEnabled(m_totalRadio->isEnabled());
    } else {
        m_loopRadio->setChecked(true);
        m_count->setEnabled(false);
        m_totalHours->setEnabled(false);
        m_totalMinutes->setEnabled(false);
    }
    m_captureMode = mode;
}

void KvOemCapturePanel_TOVIK::onCapModeRadioClicked()
{
    // sender() is valid only while a signal is being delivered. A direct call would find neither
    // radio and select mode 2, so code should use setCaptureModeRadio() instead.
    const QObject *from = sender();
    setCaptureModeRadio(from == m_loopRadio ? 0 : from == m_countRadio ? 1 : 2);
}

void KvOemCapturePanel_TOVIK::onCapCompCkbClicked()
{
    m_lightCompSec->setEnabled(m_lightComp->isChecked());
}

int KvOemCapturePanel_TOVIK::captureIntervalSeconds() const
{
    return m_intervalMin->value() * 60 + m_intervalSec->value();
}

int KvOemCapturePanel_TOVIK::captureInterval() const
{
    return captureIntervalSeconds();
}

// 0 means that count mode is not selected; the spin box itself starts at 1.
int KvOemCapturePanel_TOVIK::captureCount() const
{
    return m_countRadio->isChecked() ? m_count->value() : 0;
}

int KvOemCapturePanel_TOVIK::captureTotalTime() const
{
    return m_totalRadio->isChecked() ? m_totalHours->value() * 3600 + m_totalMinutes->value() * 60
                                     : 0;
}

// 0 means that the option is unticked; a ticked one gives at least 1 second.
int KvOemCapturePanel_TOVIK::lightCompensation() const
{
    return m_lightComp->isChecked() ? m_lightCompSec->value() : 0;
}

// The checks run in order and only the first failure is reported, leaving the state untouched.
// Outside total time mode, a ticked light lead time has to be shorter than half the interval: with
// 10 seconds, a lead of 4 passes (8 < 10) and a lead of 5 is refused (10 >= 10).
void KvOemCapturePanel_TOVIK::onCapBtnClicked()
{
    const int interval = captureInterval();
    const char *error = nullptr;
    if (interval <= 0)
        error = "ids_capspanerr";
    else if (m_totalRadio->isChecked() && captureTotalTime() <= 0)
        error = "ids_captterr";
    else if (!m_totalRadio->isChecked() && m_lightComp->isChecked() &&
             2 * m_lightCompSec->value() >= interval)
        error = "ids_capstless";
    if (error) {
        KvMessageBox box(this, i18nText(error), KvMessageBox::Ok, KvMessageBox::Ok);
        box.exec();
        return;
    }
    // Running is a state of its own: the button's text is only what it shows.
    const bool start = !m_running;
    // The state changes before the signal goes out, so a receiver already sees the new
    // isAutoCaptureRunning(). If it calls setAutoCaptureRunning() itself, nothing here overwrites
    // that afterwards.
    setAutoCaptureRunning(start);
    emit startCapture(start);
}

void KvOemCapturePanel_TOVIK::setAutoCaptureRunning(bool running)
{
    // A repeated call with the same state changes nothing, so a report of the state the button has
    // just set has no effect.
    if (running == m_running)
        return;
    m_running = running;
    setItemEnabled(15, !running);
    // setItemEnabled(15, false) has just disabled the start button too. It must be enabled again
    // after that call, or a running capture could not be stopped from the panel.
    m_start->setEnabled(true);
    m_start->setText(i18nText(running ? "ids_stopdspz" : "ids_strtdspz"));
    m_start->setIcon(QIcon(running ? QStringLiteral(":/images/tovikstop.svg")
                                   : QStringLiteral(":/images/tovikstart.svg")));
}

void KvOemCapturePanel_TOVIK::setRefreshTimer(bool on)
{
    if (on) {
        if (!m_refreshTimer) {
            m_refreshTimer = new QTimer(this);
            m_refreshTimer->setInterval(1000);
            connect(m_refreshTimer, &QTimer::timeout, this,
                    &KvOemCapturePanel_TOVIK::updateWatermark);
        }
        // Calling this while the timer is already active restarts its one-second period; no second
        // timer is created.
        m_refreshTimer->start();
    } else {
        // Deleting a null pointer does nothing, so switching off twice is harmless. The pointer is
        // cleared so that the next switch-on creates a new timer.
        delete m_refreshTimer;
        m_refreshTimer = nullptr;
    }
}

// Runs on each timer tick and on a click on a watermark check box, so a changed tick shows up
// without waiting for the timer. The value labels are refreshed whether ticked or not; only ticked
// parts that have text enter the watermark.
void KvOemCapturePanel_TOVIK::updateWatermark()
{
    // The clock is read once, so date and time belong to the same instant even around midnight.
    // m_clock has to hold a callable, since calling an empty std::function throws; m_temperature
    // may be empty and then gives an empty text.
    const QDateTime now = m_clock();
    const QString parts[3] = {now.toString(QStringLiteral("yyyy.MM.dd")),
                              now.toString(QStringLiteral("hh:mm:ss")),
                              m_temperature ? m_temperature() : QString()};
    QString text;
    for (int i = 0; i < 3; ++i) {
        m_markValues[i]->setText(parts[i]);
        if (!m_markChecks[i]->isChecked() || parts[i].isEmpty())
            continue;
        // The space goes in only between parts, so a skipped one leaves no gap: with time and
        // temperature ticked but no temperature available, the text is just the time.
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += parts[i];
    }
    // An empty text is emitted as well, which tells the receiver that no part is to be shown.
    emit showWatermark(text);
}

#endif
