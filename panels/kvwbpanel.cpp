/*
 * Builds the white-balance panels and routes their values. Each variant's constructor calls
 * init(), and its initUI creates the slider rows, buttons and mode controls it offers, mostly
 * through addChannel and makeButtons of the shared base. A slider move goes out as the channel's
 * own signal and then updates the label, while values set from outside go through setChannel,
 * which emits no value signal. The rows live in one array indexed by Channel, and a null slider
 * marks a channel the variant lacks. Variants with a mode choice keep it in their check box or
 * radio buttons, and the query methods read it from there.
 */
#include "panels/kvwbpanel.h"

#include "base/i18n.h"
#include "panels/silentsetters.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
using ChannelSignal = void (KvWBPanel::*)(int);
// Indexed by Channel, so the entries must stay in the enum's order: Temp, Tint, Red, Green, Blue.
// A swapped pair would still compile and report one slider's moves as another's.
const ChannelSignal channelSignals[KvWBPanel::ChannelCount] = {
    &KvWBPanel::valueWBTempChanged, &KvWBPanel::valueWBTintChanged, &KvWBPanel::valueWBRChanged,
    &KvWBPanel::valueWBGChanged, &KvWBPanel::valueWBBChanged};

QGridLayout *newGrid()
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}
} // namespace

// Leaves init() to the constructors of the variants: a virtual call made while this constructor
// runs would stop at this class and not reach their overrides.
KvWBPanel::KvWBPanel(QWidget *parent) : KvPanel(parent), m_parent(parent) {}

void KvWBPanel::initTitle()
{
    makeTitle("wb", "ids_whitebalance", m_parent);
}

void KvWBPanel::hideStatusChanged()
{
    emit wbPanelHideStatusChanged(2);
}

void KvWBPanel::addChannel(QGridLayout *grid, int row, Channel c, const char *captionKey, int min,
                           int max, int position)
{
    const SliderRowSpec spec{min, max, position, QString::number(position), false};
    if (grid) {
        m_rows[c] = addSliderRow(grid, row, i18nText(captionKey), spec);
    } else {
        m_rows[c] = makeSliderRow(i18nText(captionKey), spec);
        // No layout adopts these widgets, so the panel becomes their parent and deletes them. The
        // explicit hide() keeps them hidden when the panel itself is shown.
        for (QWidget *w : std::initializer_list<QWidget *>{m_rows[c].caption, m_rows[c].value,
                                                           m_rows[c].slider}) {
            w->setParent(this);
            w->hide();
        }
    }
    QSlider *s = m_rows[c].slider;
    // The label is written after the signal, so it ends at v even if a directly connected slot has
    // set another text meanwhile.
    connect(s, &QSlider::valueChanged, this, [this, c](int v) {
        emit(this->*channelSignals[c])(v);
        setChannelText(c, v);
    });
    connect(s, &QSlider::sliderPressed, this, &KvWBPanel::sliderPressed);
    connect(s, &QSlider::sliderReleased, this, &KvWBPanel::sliderReleased);
}

// Must run before initUI places the buttons in a layout. Without withWhiteBalance, m_whiteBalance
// stays null, so such a variant must not touch it.
void KvWBPanel::makeButtons(bool withWhiteBalance)
{
    m_defaults = new QPushButton(i18nText("ids_defaults"));
    connect(m_defaults, &QPushButton::clicked, this, &KvWBPanel::clickedWBDft);
    if (withWhiteBalance) {
        m_whiteBalance = new QPushButton(i18nText("ids_whitebalance"));
        connect(m_whiteBalance, &QPushButton::clicked, this, &KvWBPanel::clickedWB);
    }
}

void KvWBPanel::enableChannel(Channel c, bool on)
{
    if (has(c))
        m_rows[c].slider->setEnabled(on);
}

// The silent setter does not trigger the lambda of addChannel, so the label is written here, from
// the position setSliderSilently returns and not from the value asked for.
void KvWBPanel::setChannel(Channel c, int value, int min, int max)
{
    if (has(c))
        setChannelText(c, setSliderSilently(m_rows[c].slider, value, min, max));
}

void KvWBPanel::setChannelText(Channel c, int value)
{
    if (has(c))
        m_rows[c].setValueText(QString::number(value));
}

// 0 is also a valid gain position, so the result alone does not tell a missing row from a centred
// slider; has() does.
int KvWBPanel::position(Channel c) const
{
    return has(c) ? m_rows[c].slider->value() : 0;
}

// --- temperature and tint

KvTWBPanel::KvTWBPanel(QWidget *parent) : KvWBPanel(parent)
{
    init();
}

void KvTWBPanel::initUI()
{
    makeButtons(true);
    QGridLayout *grid = newGrid();
    addChannel(grid, 1, Temp, "IDD_CAMERAWB.tem", 2000, 15000, 6503);
    addChannel(grid, 3, Tint, "IDD_CAMERAWB.tint", 200, 2500, 1000);
    auto *note = new QLabel(i18nText("IDD_CAMERAWB.com"));
    note->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_whiteBalance);
    buttons->addWidget(m_defaults);
    auto *content = new QVBoxLayout;
    content->addLayout(grid);
    content->addLayout(buttons);
    content->addWidget(note);
    setContent(content);
}

void KvTWBPanel::enableWBButtons(bool on)
{
    m_defaults->setEnabled(on);
    m_whiteBalance->setEnabled(on);
}

// --- auto and temperature

KvAWBPanel::KvAWBPanel(QWidget *parent) : KvWBPanel(parent)
{
    init();
}

void KvAWBPanel::initUI()
{
    m_auto = new QCheckBox(i18nText("ids_auto"));
    // Stays disabled until enableAutoWB(true) is called.
    m_auto->setEnabled(false);
    makeButtons(false);
    QGridLayout *grid = newGrid();
    grid->addWidget(m_auto, 0, 0, 1, 8, Qt::AlignLeft);
    addChannel(grid, 1, Temp, "IDD_CAMERAWB.tem", 2000, 15000, 6503);
    // stateChanged fires for setChecked as well as for clicks. Qt reports a checked box as 2,
    // which goes out as 1. The temperature slider is not touched here; setAutoWB switches it.
    connect(m_auto, &QCheckBox::stateChanged, this,
            [this](int state) { emit stateAutoWBChanged(state != 0 ? 1 : 0); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_defaults);
    auto *content = new QVBoxLayout;
    content->addLayout(grid);
    content->addLayout(buttons);
    setContent(content);
}

void KvAWBPanel::enableAutoWB(bool on)
{
    m_auto->setEnabled(on);
}

void KvAWBPanel::enableWBButtons(bool on)
{
    m_defaults->setEnabled(on);
}

// A real change of the box is reported like the user's (stateAutoWBChanged).
void KvAWBPanel::setAutoWB(int state)
{
    // Setting the state the box already has emits nothing. A real change emits before the next
    // lines run, so directly connected slots still find the slider's old enabled state.
    m_auto->setChecked(state != 0);
    enableWBTemp(state == 0);
    // This variant has no tint row, so the call does nothing.
    enableWBTint(state == 0);
}

bool KvAWBPanel::isAutoWB() const
{
    return m_auto->isChecked();
}

// --- red, green, blue gains

KvRGBWBPanel::KvRGBWBPanel(QWidget *parent, int mode) : KvWBPanel(parent), m_mode(mode)
{
    // initUI reads m_mode to choose the layout, so the member has to be set before init() runs.
    init();
}

void KvRGBWBPanel::initUI()
{
    makeButtons(true);
    m_group = new QButtonGroup(this);
    const char *keys[3] = {"IDD_CAMERAWB.gl", "IDD_CAMERAWB.m", "IDD_CAMERAWB.roi"};
    for (int id = 0; id < 3; ++id) {
        m_radios[id] = new QRadioButton(i18nText(keys[id]), this);
        m_radios[id]->hide(); // shown only where the grid places it
        m_group->addButton(m_radios[id], id);
        connect(m_radios[id], &QRadioButton::clicked, this, &KvRGBWBPanel::onRadioClickedWB);
    }
    // Global is the starting choice, so isManualWB() returns false until a click or setWBMode(0)
    // selects id 1.
    m_radios[0]->setChecked(true);

    QGridLayout *grid = newGrid();
    if (m_mode == 1) {
        grid->addWidget(m_radios[0], 1, 0, Qt::AlignLeft);
        grid->addWidget(m_radios[1], 2, 0, Qt::AlignLeft);
        m_radios[0]->show();
        m_radios[1]->show();
        addChannel(grid, 3, Red, "ids_red", -127, 127, -101);
        addChannel(grid, 5, Blue, "ids_blue", -127, 127, -95);
        // The green row exists but is never placed: operations on it change hidden
        // controls only.
        addChannel(nullptr, 0, Green, "ids_green", -127, 127, -112);
    } else {
        addChannel(grid, 1, Red, "ids_red", -127, 127, -101);
        addChannel(grid, 3, Green, "ids_green", -127, 127, -112);
        addChannel(grid, 5, Blue, "ids_blue", -127, 127, -95);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_whiteBalance);
    buttons->addWidget(m_defaults);
    auto *content = new QVBoxLayout;
    content->addLayout(grid);
    content->addLayout(buttons);
    setContent(content);
}

QRadioButton *KvRGBWBPanel::modeRadio(int id) const
{
    return m_radios[id];
}

void KvRGBWBPanel::enableWBButtons(bool on)
{
    m_defaults->setEnabled(on);
    enableWBOnePush(on);
}

void KvRGBWBPanel::enableWBOnePush(bool on)
{
    // In mode 1 the button also needs the ROI choice: after setWBMode(2), on = true enables it,
    // while with id 0 or 1 it stays disabled. The radio is read at the time of the call, so a
    // later mode change needs a new call.
    m_whiteBalance->setEnabled(on && (m_mode != 1 || m_radios[2]->isChecked()));
}

void KvRGBWBPanel::enableWBDefault(bool on)
{
    m_defaults->setEnabled(on);
}

// In mode 1 a gain slider can be enabled only under the manual choice; mode 0 follows on alone. As
// with the one-push button, a mode change does not re-evaluate this.
void KvRGBWBPanel::enableGain(Channel c, bool on)
{
    enableChannel(c, on && (m_mode != 1 || m_radios[1]->isChecked()));
}

void KvRGBWBPanel::enableWBRed(bool on)
{
    enableGain(Red, on);
}
void KvRGBWBPanel::enableWBGreen(bool on)
{
    enableGain(Green, on);
}
void KvRGBWBPanel::enableWBBlue(bool on)
{
    enableGain(Blue, on);
}

void KvRGBWBPanel::enableWBModes(bool on)
{
    for (QRadioButton *r : m_radios)
        r->setEnabled(on);
}

bool KvRGBWBPanel::isManualWB() const
{
    return m_radios[1]->isChecked();
}

void KvRGBWBPanel::setWBMode(int mode)
{
    // 0 manual, 1 global, 2 ROI; radios report clicks only, so this emits nothing.
    const int ids[3] = {1, 0, 2};
    // Mode 0 checks radio 1 and mode 1 checks radio 0. Other values leave the choice as it was.
    // Sliders and buttons keep their enabled state.
    if (mode >= 0 && mode < 3)
        m_radios[ids[mode]]->setChecked(true);
}

void KvRGBWBPanel::onRadioClickedWB()
{
    const int id = m_group->checkedId();
    // Inverse of the table in setWBMode: id 1 goes out as 0, id 0 as 1, id 2 as 2.
    emit wbMode(id == 1 ? 0 : id == 2 ? 2 : 1);
}

// --- region of interest

KvROIWBPanel::KvROIWBPanel(QWidget *parent) : KvWBPanel(parent)
{
    init();
}

// No radio is checked here, so isManualWB() and isWBRectActive() both return false until setAutoWB
// or a click picks a state.
void KvROIWBPanel::initUI()
{
    // Index = state: 0 manual, 1 global auto, 2 ROI; laid out global, manual, ROI.
    m_radios[1] = new QRadioButton(i18nText("ids_glauto"));
    m_radios[0] = new QRadioButton(i18nText("ids_mau"));
    m_radios[2] = new QRadioButton(i18nText("ids_roi"));
    QGridLayout *grid = newGrid();
    addChannel(grid, 0, Red, "ids_red", -127, 127, -101);
    addChannel(grid, 2, Green, "ids_green", -127, 127, -112);
    addChannel(grid, 4, Blue, "ids_blue", -127, 127, -95);
    makeButtons(false);
    auto *content = new QVBoxLayout;
    for (int state : {1, 0, 2}) {
        content->addWidget(m_radios[state], 1, Qt::AlignLeft);
        connect(m_radios[state], &QRadioButton::clicked, this, &KvROIWBPanel::onWBRadioClicked);
    }
    content->addLayout(grid);
    content->addWidget(m_defaults);
    setContent(content);
}

void KvROIWBPanel::enableWBDefault(bool on)
{
    m_defaults->setEnabled(on);
}

void KvROIWBPanel::enableWBModes(bool on)
{
    for (QRadioButton *r : m_radios)
        r->setEnabled(on);
}

void KvROIWBPanel::setAutoWB(int state)
{
    for (int s = 0; s < 3; ++s)
        m_radios[s]->setChecked(state == s);
    // The gains can be moved only in state 0, manual; states 1 and 2 disable all three sliders.
    enableWBRed(state == 0);
    enableWBGreen(state == 0);
    enableWBBlue(state == 0);
}

bool KvROIWBPanel::isManualWB() const
{
    return m_radios[0]->isChecked();
}

bool KvROIWBPanel::isWBRectActive() const
{
    return m_radios[2]->isChecked();
}

// Relies on sender(), so it has to run as a slot of the radios; any sender other than radios 1 and
// 2 counts as manual. The panel is updated before the signal, so listeners see the new state.
// setChecked does not emit clicked, so this does not re-enter.
void KvROIWBPanel::onWBRadioClicked()
{
    const QObject *from = sender();
    const int state = from == m_radios[1] ? 1 : from == m_radios[2] ? 2 : 0;
    setAutoWB(state);
    emit stateAutoWBChanged(state);
}
