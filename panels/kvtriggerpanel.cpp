/*
 * Builds the capture panel with a video mode and a trigger mode and keeps its controls consistent
 * with the mode, the auto exposure and the trigger source. User actions leave as signals, while
 * several setters load camera values silently so that they are not sent back. The source list is
 * filled by setTriggerSources before setTriggerSource selects in it, and its item data, not its
 * index, carries the camera's code. Two members carry state between calls: m_triggerTimeMax
 * decides which time boxes are usable, and m_running is shared by the single, loop and sequence
 * buttons.
 */
#include "panels/kvtriggerpanel.h"

#include "base/i18n.h"
#include "base/settingshelpers.h"
#include "camera/cameraparamblock.h"
#include "panels/panelformat.h"
#include "panels/silentsetters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace {
// A caption key with the code stored as the combo item's data. A code has a meaning only together
// with m_ioLines: 0 is the first IO line in one list and software in the other.
struct SourceEntry
{
    const char *key;
    int code;
};
const SourceEntry ioLineSources[] = {{"ids_ioctrlii", 0},
                                     {"ids_ioctrlg0", 1},
                                     {"ids_ioctrlg1", 2},
                                     {"ids_ioctrlco", 3},
                                     {"ids_ioctrlpw", 4}};
const SourceEntry ioSoftware = {"ids_sw", 5};
const SourceEntry plainSoftware = {"ids_sw", 0};
const SourceEntry plainExternal = {"ids_extrigger", 1};
// IO-line codes of the pulse-width and the counter inputs.
constexpr int SourcePulseWidth = 4;
constexpr int SourceCounter = 3;
} // namespace

KvTriggerPanel::KvTriggerPanel(QWidget *parent) : KvCapturePanel(parent)
{
    init();
}

void KvTriggerPanel::hideStatusChanged()
{
    emit expPanelHideStatusChanged(1);
}

void KvTriggerPanel::initUI()
{
    auto *content = new QVBoxLayout;
    content->addLayout(makeCaptureButtons());

    // Resolutions, format and gain.
    QGridLayout *grid = makeResolutionGrid(7);
    m_formatCombo = new QComboBox;
    grid->addWidget(new QLabel(i18nText("ids_format") + QLatin1Char(':')), 2, 0,
                    Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_formatCombo, 2, 1, 1, 7);
    connect(m_formatCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KvCapturePanel::curFormatIndexChanged);
    m_gain = addSliderRow(grid, 3, i18nText("ids_gain"), {0, 99, 0, QStringLiteral("1.00")});
    connect(m_gain.slider, &QSlider::valueChanged, this, &KvTriggerPanel::onExpGainValueChanged);
    content->addLayout(grid);

    // Video mode.
    m_videoRadio = new QRadioButton(i18nText("IDD_CAMERATRIGGER.vm"));
    m_videoRadio->setChecked(true);
    // The mode radios use clicked, which setChecked does not emit, so setCaptureMode can set them
    // without calling itself again.
    connect(m_videoRadio, &QRadioButton::clicked, this, &KvTriggerPanel::onVideoModeClicked);
    m_videoGroup = new QGroupBox;
    auto *videoGrid = new QGridLayout(m_videoGroup);
    m_autoExp = new QCheckBox(i18nText("ids_autoe"));
    videoGrid->addWidget(m_autoExp, 0, 0, 1, 8, Qt::AlignLeft);
    connect(m_autoExp, &QCheckBox::stateChanged, this, &KvCapturePanel::aexpStateChanged);
    m_target =
        addSliderRow(videoGrid, 2, i18nText("ids_expta"), {16, 220, 120, QStringLiteral("120")});
    connect(m_target.slider, &QSlider::valueChanged, this, &KvTriggerPanel::onExpTgtValueChanged);
    SliderRowSpec timeSpec;
    timeSpec.valueText = QStringLiteral("10ms");
    timeSpec.valueButton = true;
    m_time = addSliderRow(videoGrid, 4, i18nText("ids_expti"), timeSpec);
    connect(m_time.slider, &QSlider::valueChanged, this, &KvTriggerPanel::onExpTimeValueChanged);
    connect(m_time.slider, &QSlider::sliderReleased, this, &KvCapturePanel::expTimeSliderReleased);
    connect(m_time.valueButton, &QPushButton::clicked, this, &KvCapturePanel::valueExpTimeEdit);

    // Trigger mode.
    m_triggerRadio = new QRadioButton(i18nText("IDD_CAMERATRIGGER.tr"));
    connect(m_triggerRadio, &QRadioButton::clicked, this, &KvTriggerPanel::onTriggerModeClicked);
    m_triggerGroup = new QGroupBox;
    auto *trigGrid = new QGridLayout(m_triggerGroup);
    m_sourceCombo = new QComboBox;
    trigGrid->addWidget(new QLabel(i18nText("IDD_CAMERATRIGGER.ts")), 0, 0, Qt::AlignLeft);
    trigGrid->addWidget(m_sourceCombo, 0, 2, Qt::AlignRight);
    trigGrid->addWidget(new QLabel(i18nText("ids_expti")), 1, 0, Qt::AlignLeft);
    auto *timeGrid = new QGridLayout;
    // The order minutes, seconds, milliseconds, microseconds is the index order of m_timeSpins,
    // which triggerTime, setTriggerTime and limitTimeSpins rely on.
    const QString units[4] = {QStringLiteral("m"), QStringLiteral("s"), QStringLiteral("ms"),
                              i18nText("ids_us")};
    const int maxima[4] = {99, 99, 999, 999};
    for (int i = 0; i < 4; ++i) {
        m_timeSpins[i] = new QSpinBox;
        m_timeSpins[i]->setRange(0, maxima[i]);
        // Each box spans three columns and its unit label sits above the middle one: box 1 takes
        // columns 3 to 5, its label column 4.
        timeGrid->addWidget(new QLabel(units[i]), 0, 1 + 3 * i);
        timeGrid->addWidget(m_timeSpins[i], 1, 3 * i, 1, 3);
        connect(m_timeSpins[i], qOverload<int>(&QSpinBox::valueChanged), this,
                &KvTriggerPanel::onTriggerTimeChanged);
    }
    trigGrid->addLayout(timeGrid, 2, 0, 1, 3, Qt::AlignCenter);
    m_single = new QPushButton(i18nText("ids_si"));
    m_loop = new QPushButton(i18nText("ids_lp"));
    m_sequence = new QPushButton(i18nText("ids_sq"));
    m_option = new QPushButton(i18nText("ids_option"));
    m_number = new QSpinBox;
    m_number->setRange(1, 65534);
    trigGrid->addWidget(m_single, 3, 0, Qt::AlignLeft);
    trigGrid->addWidget(m_loop, 3, 2, Qt::AlignRight);
    trigGrid->addWidget(m_sequence, 4, 0, Qt::AlignLeft);
    trigGrid->addWidget(m_number, 4, 1, Qt::AlignLeft);
    trigGrid->addWidget(m_option, 4, 2, Qt::AlignRight);
    // This first fill reports nothing, because the combo's change signal is not connected until
    // setTriggerSources runs.
    for (const SourceEntry &e : ioLineSources)
        m_sourceCombo->addItem(i18nText(e.key), e.code);
    m_sourceCombo->addItem(i18nText(ioSoftware.key), ioSoftware.code);
    // These three act on press rather than on release, so a trigger goes out as soon as the button
    // goes down.
    connect(m_single, &QPushButton::pressed, this, &KvTriggerPanel::onBtnSingleClicked);
    connect(m_sequence, &QPushButton::pressed, this, &KvTriggerPanel::onBtnSeqClicked);
    connect(m_loop, &QPushButton::pressed, this, &KvTriggerPanel::onBtnLoopClicked);
    connect(m_option, &QPushButton::clicked, this, &KvCapturePanel::btnOptionClicked);
    connect(m_number, qOverload<int>(&QSpinBox::valueChanged), this,
            &KvCapturePanel::triggerNumberChange);

    content->addWidget(m_videoRadio);
    content->addWidget(m_videoGroup);
    content->addWidget(m_triggerRadio);
    content->addWidget(m_triggerGroup);
    setContent(content);
}

void KvTriggerPanel::resetSelections()
{
    KvCapturePanel::resetSelections();
    m_formatCombo->setCurrentIndex(-1);
}

void KvTriggerPanel::clearResolutions()
{
    KvCapturePanel::clearResolutions();
    m_formatCombo->clear();
}

// Handles the controls this class owns, then passes every item on to the base class, including
// those handled here.
void KvTriggerPanel::setItemEnabled(int item, bool on)
{
    switch (item) {
    case 4:
        m_videoRadio->setEnabled(on);
        m_triggerRadio->setEnabled(on);
        // Enabling the item must not open both groups: only the group whose radio is checked
        // becomes usable.
        m_videoGroup->setEnabled(on && m_videoRadio->isChecked());
        m_triggerGroup->setEnabled(on && m_triggerRadio->isChecked());
        break;
    case 6:
        m_target.slider->setEnabled(on);
        break;
    case 7:
        m_time.slider->setEnabled(on);
        // The button that opens the exposure time edit needs expTimeEditAvailable as well, so it
        // can stay disabled beside an enabled slider.
        m_time.valueButton->setEnabled(on && expTimeEditAvailable);
        break;
    case 8:
        m_gain.slider->setEnabled(on);
        break;
    case 11:
        m_single->setEnabled(on);
        break;
    case 12:
        m_loop->setEnabled(on);
        break;
    case 13:
        m_sequence->setEnabled(on);
        break;
    case 16:
        m_formatCombo->setEnabled(on);
        break;
    default:
        break;
    }
    KvCapturePanel::setItemEnabled(item, on);
}

void KvTriggerPanel::resetFormatIndex()
{
    m_formatCombo->setCurrentIndex(-1);
}

void KvTriggerPanel::clearFormats()
{
    m_formatCombo->clear();
}

void KvTriggerPanel::addFormat(const QString &name)
{
    appendSilently(m_formatCombo, name);
}

void KvTriggerPanel::setFormatIndex(int index)
{
    m_formatCombo->setCurrentIndex(index);
}

// Auto exposure swaps the usable controls: when on, the target slider (6) is enabled and exposure
// time (7) and gain (8) are locked; when off, the reverse. A real change of the check box also
// fires stateChanged, before the items are updated.
void KvTriggerPanel::setAutoExposure(bool on)
{
    m_autoExp->setChecked(on);
    setItemEnabled(7, !on);
    setItemEnabled(8, !on);
    setItemEnabled(6, on);
}

bool KvTriggerPanel::isAutoExposure() const
{
    return m_autoExp->isChecked();
}

bool KvTriggerPanel::isTriggerMode() const
{
    return m_triggerRadio->isChecked();
}

// The silent setter bypasses onExpTgtValueChanged, so the text is written here, from the position
// the slider really took. setGain and setExpTimeSlider leave their texts to setGainText and
// setExpTimeText.
void KvTriggerPanel::setExpTarget(int value, int min, int max)
{
    setExpTargetText(setSliderSilently(m_target.slider, value, min, max));
}

void KvTriggerPanel::setGain(int value, int min, int max)
{
    setSliderSilently(m_gain.slider, value, min, max);
}

void KvTriggerPanel::setExpTimeSlider(int position, int min, int max)
{
    setSliderSilently(m_time.slider, position, min, max, 1);
}

void KvTriggerPanel::setExpTargetText(int value)
{
    m_target.setValueText(QString::number(value));
}

void KvTriggerPanel::setExpTimeText(qulonglong us)
{
    m_time.setValueText(exposureTimeText(us));
}

void KvTriggerPanel::setGainText(int value)
{
    m_gain.setValueText(hundredthsText(value, 1));
}

void KvTriggerPanel::setSingleLoopEnabled(bool on)
{
    m_single->setEnabled(on);
    m_loop->setEnabled(on);
}

// Enables or disables the trigger controls from the camera's parameters. A null params is allowed:
// a default entry then takes the place of both parameters.
void KvTriggerPanel::setTriggerControlsEnabled(bool on, const CameraParamBlock *params)
{
    const CameraParamEntry none;
    const CameraParamEntry &source = params ? (*params)[ParamTriggerSource] : none;
    const CameraParamEntry &trig = params ? (*params)[ParamTrigger] : none;
    m_videoRadio->setEnabled(on);
    m_triggerRadio->setEnabled(on);
    // Uses the source the camera reports, not the combo's current item, which may not be loaded
    // yet.
    setSingleLoopEnabled(on && source.value == softwareSource());
    m_sequence->setEnabled(on);
    m_option->setEnabled(on);
    m_number->setEnabled(on);
    m_sourceCombo->setEnabled(on && source.valid);
    // Bounded before the narrowing to int, which could otherwise turn a large maximum negative:
    // one hour, 3,600,000,000 us, becomes 2,147,483,647 us, about 35 min 47 s.
    m_triggerTimeMax = int(qBound<qint64>(0, trig.max, INT_MAX));
    // A limit of 0 disables all four boxes. m_triggerTimeMax keeps the camera's maximum even then,
    // for the next source change.
    limitTimeSpins(on ? m_triggerTimeMax : 0);
    update();
}

// Common path of both radio clicks and of callers. It emits captureModeChanged on every call, even
// when the mode stays the same.
void KvTriggerPanel::setCaptureMode(bool video)
{
    m_videoRadio->setChecked(video);
    m_triggerRadio->setChecked(!video);
    setSingleLoopEnabled(isSoftwareSource());
    m_videoGroup->setEnabled(video);
    m_triggerGroup->setEnabled(!video);
    // Gain is locked only while auto exposure controls it in video mode; trigger mode leaves it to
    // the user. onExpGainValueChanged applies the same condition.
    m_gain.slider->setEnabled(!(video && isAutoExposure()));
    emit captureModeChanged(video);
}

// Restores all three captions, because m_running does not tell which button started the trigger.
// TriggerStop is emitted even if nothing was running.
void KvTriggerPanel::stopTrigger()
{
    m_running = false;
    m_single->setText(i18nText("ids_si"));
    m_sequence->setText(i18nText("ids_sq"));
    m_loop->setText(i18nText("ids_lp"));
    emit trigger(TriggerStop);
}

// Loads a time in microseconds and reports it at most once. For example, 90,061,005 us fills the
// boxes with 1 m, 30 s, 61 ms and 5 us.
void KvTriggerPanel::setTriggerTime(qulonglong us, int maximum)
{
    m_triggerTimeMax = maximum;
    limitTimeSpins(maximum);
    const qulonglong before = triggerTime();
    int parts[4] = {};
    splitMicroseconds(us, parts[0], parts[1], parts[2], parts[3]);
    // Filled with the boxes silent: one box at a time would send mixed times.
    for (int i = 0; i < 4; ++i)
        setSpinSilently(m_timeSpins[i], parts[i]);
    // Compares what the boxes hold before and after, not the argument, so loading the time already
    // shown emits nothing.
    if (triggerTime() != before)
        emit triggerTimeChange(triggerTime());
}

// Calls must alternate: a second connect would overwrite the stored handle, and the first
// connection could no longer be removed through it. Disconnecting before any connect is harmless,
// which the first setTriggerSources call relies on.
void KvTriggerPanel::connectSource(bool on)
{
    if (on)
        m_sourceConnection = connect(m_sourceCombo, qOverload<int>(&QComboBox::currentIndexChanged),
                                     this, &KvTriggerPanel::onTriggerSourceChanged);
    else
        disconnect(m_sourceConnection);
}

// Refills the source list from the camera's capability flags. The first entry becomes current
// without a report.
void KvTriggerPanel::setTriggerSources(qint64 flags, bool ioLines)
{
    m_ioLines = ioLines;
    // clear() and the first addItem both change the current index; while connected, they would
    // send sources nobody chose.
    connectSource(false);
    m_sourceCombo->clear();
    auto add = [this](const SourceEntry &e) { m_sourceCombo->addItem(i18nText(e.key), e.code); };
    if (ioLines) {
        if (flags & ExternalTriggerFlag)
            for (const SourceEntry &e : ioLineSources)
                add(e);
        if (flags & SoftwareTriggerFlag)
            add(ioSoftware);
    } else {
        if (flags & SoftwareTriggerFlag)
            add(plainSoftware);
        if (flags & ExternalTriggerFlag)
            add(plainExternal);
    }
    // With one entry or none there is nothing to choose.
    m_sourceCombo->setEnabled(m_sourceCombo->count() > 1);
    connectSource(true);
}

void KvTriggerPanel::setTriggerSource(int source, bool enabled)
{
    // A code missing from the list gives index -1, which clears the selection; currentSource then
    // returns -1. A changed index runs onTriggerSourceChanged, so the enabled argument is applied
    // after it.
    m_sourceCombo->setCurrentIndex(m_sourceCombo->findData(source));
    m_sourceCombo->setEnabled(enabled);
}

// Reads the code from the item data because index and code can differ: in a plain list with only
// the external trigger, index 0 carries code 1.
int KvTriggerPanel::currentSource() const
{
    const QVariant code = m_sourceCombo->currentData();
    return code.isValid() ? code.toInt() : -1;
}

// Adapts the controls to the new source before reporting it. Single, loop and sequence need the
// software source.
void KvTriggerPanel::onTriggerSourceChanged(int)
{
    const int source = currentSource();
    const bool software = isSoftwareSource();
    setSingleLoopEnabled(software);
    m_sequence->setEnabled(software);
    // A pulse-width source locks every time box. For other sources limitTimeSpins opens them
    // again, which also undoes an earlier lock.
    if (m_ioLines && source == SourcePulseWidth) {
        for (QSpinBox *s : m_timeSpins)
            s->setEnabled(false);
    } else {
        limitTimeSpins(m_triggerTimeMax);
    }
    // The number box is locked for pulse width and counter, and only in the IO-line list, where
    // those codes are defined.
    m_number->setEnabled(!(m_ioLines && (source == SourcePulseWidth || source == SourceCounter)));
    emit triggerSourceChange(source);
}

void KvTriggerPanel::setTriggerNumber(int count, bool enabled)
{
    // Not silent: a changed count is reported through triggerNumberChange. The box clamps to 1 to
    // 65534, so 0 becomes 1.
    m_number->setValue(count);
    m_number->setEnabled(enabled);
}

int KvTriggerPanel::expTimeSliderValue() const
{
    return m_time.slider->value();
}

int KvTriggerPanel::gainSliderValue() const
{
    return m_gain.slider->value();
}

// Inverse of the split in setTriggerTime. The sum is built in 64 bits because the boxes reach 99 m
// 99 s 999 ms 999 us = 6,039,999,999 us, beyond 32 bits. Seconds may exceed 59, so 0 m 90 s equals
// 1 m 30 s.
qulonglong KvTriggerPanel::triggerTime() const
{
    const qulonglong minutes = qulonglong(m_timeSpins[0]->value());
    return ((minutes * 60 + qulonglong(m_timeSpins[1]->value())) * 1000 +
            qulonglong(m_timeSpins[2]->value())) *
               1000 +
           qulonglong(m_timeSpins[3]->value());
}

void KvTriggerPanel::setGainVisible(bool visible)
{
    m_gain.setVisible(visible);
}

// Disables the boxes whose unit is larger than the maximum and leaves their values alone. All are
// enabled first, since an earlier limit or a pulse-width source may have locked them.
void KvTriggerPanel::limitTimeSpins(int maximum)
{
    for (QSpinBox *s : m_timeSpins)
        s->setEnabled(true);
    int parts[4] = {};
    splitMicroseconds(uint64_t(qMax(maximum, 0)), parts[0], parts[1], parts[2], parts[3]);
    // From the largest unit down, while the maximum has none of it.
    for (int i = 0; i < 4 && parts[i] == 0; ++i)
        m_timeSpins[i]->setEnabled(false);
}

// The text follows every move, but the target is reported only while auto exposure is on.
void KvTriggerPanel::onExpTgtValueChanged(int value)
{
    if (isAutoExposure())
        emit expTgtValueChanged(value);
    setExpTargetText(value);
}

void KvTriggerPanel::onExpTimeValueChanged(int value)
{
    // Only dragging the handle counts; a position set by code leaves isSliderDown false and is not
    // reported as a user's exposure time.
    if (m_time.slider->isSliderDown() && !isAutoExposure())
        emit expTimeValueChanged(value);
}

void KvTriggerPanel::onExpGainValueChanged(int value)
{
    if (!isAutoExposure() || isTriggerMode())
        emit expGainValueChanged(value);
}

void KvTriggerPanel::onVideoModeClicked(bool)
{
    setCaptureMode(true);
}

void KvTriggerPanel::onTriggerModeClicked(bool)
{
    setCaptureMode(false);
}

void KvTriggerPanel::onTriggerTimeChanged(int)
{
    // Any one box changing sends the whole time, combined from all four.
    emit triggerTimeChange(triggerTime());
}

// Toggles between start and stop: the first press shows the stop caption and emits the type, the
// next restores the idle caption and emits TriggerStop. m_running flips last because both lines
// before it need the state from before the press.
void KvTriggerPanel::pressTriggerButton(QPushButton *button, const char *idleKey, eTriggerType type)
{
    button->setText(i18nText(m_running ? idleKey : "ids_stop"));
    emit trigger(m_running ? TriggerStop : type);
    m_running = !m_running;
}

void KvTriggerPanel::onBtnSingleClicked()
{
    pressTriggerButton(m_single, "ids_si", TriggerSingle);
}

void KvTriggerPanel::onBtnLoopClicked()
{
    pressTriggerButton(m_loop, "ids_lp", TriggerLoop);
}

void KvTriggerPanel::onBtnSeqClicked()
{
    // setTriggerControlsEnabled enables this button whatever the source, so the source is checked
    // again here; with a hardware source the press does nothing.
    if (isSoftwareSource())
        pressTriggerButton(m_sequence, "ids_sq", TriggerSequence);
}
