/*
 * Builds a two-page dialog and keeps the controls of its IO page consistent with each other. Those
 * controls sit in one array indexed by the Control enum, so whole groups can be enabled or
 * disabled by a list. A change of line, GPIO mode or output mode runs down a chain of handlers,
 * each of which can call the next to settle the controls that depend on it. Values travel
 * separately: setOptions copies the record and fills the spin boxes, and onAccept collects combo
 * boxes and spin boxes into m_options before the dialog closes.
 */
#include "app/kvtriggeroptiondlg.h"

#include "app/kvsavepanel.h"
#include "base/i18n.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QComboBox *makeCombo(std::initializer_list<const char *> keys, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    for (const char *key : keys)
        box->addItem(i18nText(key));
    return box;
}

QSpinBox *makeSpin(int minimum, int maximum, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setValue(minimum);
    return box;
}

// The range text is not derived from the spin box, so a changed limit in makeSpin needs its label
// changed as well.
QString usRange(const char *range)
{
    return QLatin1String(range) + i18nText("ids_us");
}

} // namespace

KvTriggerOptionDlg::KvTriggerOptionDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("triggerDlg"));
    // CustomizeWindowHint switches off the default title-bar hints, so only the title and the
    // close button named here are requested.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildShowPage(), i18nText("ids_ioctrlop"));
    // The page is remembered because setIoTabVisible takes it out of the tabs and later puts the
    // same widget back.
    m_ioPage = buildIoPage();
    m_tabs->addTab(m_ioPage, i18nText("ids_ioctrl"));

    auto *cancel = new QPushButton(i18nText("ids_cancel"), this);
    m_ok = new QPushButton(i18nText("ids_ok"), this);
    // OK goes through onAccept, which fills m_options first. Cancel goes straight to reject and
    // leaves m_options as setOptions set it.
    connect(m_ok, &QPushButton::released, this, &KvTriggerOptionDlg::onAccept);
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_ok);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    resize(sizeHint());
}

QWidget *KvTriggerOptionDlg::buildShowPage()
{
    // The page starts without a parent; addTab in the constructor gives it to the tab widget.
    auto *page = new QWidget;
    m_modes = new QButtonGroup(page);
    m_modes->setExclusive(true);
    const char *const captions[] = {"IDD_AUTO.sv", "IDD_AUTO.sw", "IDD_AUTO.sd"};
    QRadioButton *radios[3];
    // The button id is the show mode itself, 0 to 2, so the order of the captions is fixed by what
    // setShowMode does with the number.
    for (int id = 0; id < 3; ++id) {
        radios[id] = new QRadioButton(i18nText(captions[id]), page);
        m_modes->addButton(radios[id], id);
    }
    // idClicked reports clicks and not setChecked, so setShowMode can press a button without being
    // called again.
    connect(m_modes, &QButtonGroup::idClicked, this, &KvTriggerOptionDlg::onTriggerModeClicked);
    m_savePanel = new KvSavePanel(false, page);

    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(10);
    layout->addWidget(radios[0]);
    layout->addWidget(radios[1]);
    auto *saveRow = new QVBoxLayout;
    saveRow->setSpacing(5);
    saveRow->addWidget(radios[2]);
    saveRow->addWidget(m_savePanel);
    layout->addLayout(saveRow);
    return page;
}

QWidget *KvTriggerOptionDlg::buildIoPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(15);
    grid->setContentsMargins(10, 10, 10, 10);

    // Shared by the counter source and PS boxes. Their indexes differ from the line combo's:
    // "ids_ioctrlg0" is index 1 here but index 2 there.
    const auto lines = {"ids_ioctrlii", "ids_ioctrlg0", "ids_ioctrlg1"};
    // Entry order matters in these boxes: the handlers compare the index and onAccept stores it,
    // so an entry inserted in the middle shifts the meaning of those after it.
    m_controls[LineCombo] =
        makeCombo({"ids_ioctrlii", "ids_ioctrlio", "ids_ioctrlg0", "ids_ioctrlg1"}, page);
    m_controls[GpioModeCombo] = makeCombo({"ids_ioctrlip", "ids_ioctrlop"}, page);
    m_controls[ActivationCombo] =
        makeCombo({"ids_ioctrlpo", "ids_ioctrlne", "ids_ioctrlhl", "ids_ioctrlll"}, page);
    m_controls[InverterCombo] = makeCombo({"ids_no", "ids_yes"}, page);
    m_controls[OutputModeCombo] = makeCombo({"ids_ioctrlft", "ids_ioctrlea", "ids_ioctrlsb",
                                             "ids_ioctrluo", "ids_ioctrlct", "ids_ioctrlto"},
                                            page);
    m_controls[StrobeDelayModeCombo] = makeCombo({"ids_ioctrlpd", "ids_ioctrldl"}, page);
    m_controls[CounterSourceCombo] = makeCombo(lines, page);
    m_controls[PsSelectCombo] = makeCombo(lines, page);
    m_controls[DebouncerSpin] = makeSpin(0, 20000, page);
    m_controls[TriggerDelaySpin] = makeSpin(0, 15000000, page);
    m_controls[StrobeDelaySpin] = makeSpin(0, 15000000, page);
    m_controls[StrobeDurationSpin] = makeSpin(0, 15000000, page);
    m_controls[UserValueSpin] = makeSpin(0, 99, page);
    m_controls[CounterSpin] = makeSpin(1, 1023, page);
    m_circuit = new QLabel(i18nText("ids_ioctrloc"), page);
    m_reset = new QPushButton(i18nText("ids_reset"), page);
    // The signal is passed on at the click, without waiting for OK, and the counter spin box keeps
    // its value.
    connect(m_reset, &QPushButton::clicked, this, &KvTriggerOptionDlg::counterReset);

    // Each half of the grid is seven columns wide: three for the caption and four for the control,
    // or two for a spin box and two for its range. The debouncer row thus uses columns 0 to 2, 3
    // to 4 and 5 to 6.
    auto label = [&](const QString &text, int row, int column, int span) {
        grid->addWidget(new QLabel(text, page), row, column, 1, span);
    };
    auto put = [&](QWidget *w, int row, int column, int span) {
        grid->addWidget(w, row, column, 1, span);
    };
    // Left half, columns 0 to 6.
    label(i18nText("IDD_IOCONTROL.ls"), 0, 0, 3);
    put(m_controls[LineCombo], 0, 3, 4);
    label(i18nText("IDD_IOCONTROL.gm"), 1, 0, 3);
    put(m_controls[GpioModeCombo], 1, 3, 4);
    label(i18nText("ids_format") + QLatin1Char(':'), 2, 0, 3);
    put(m_circuit, 2, 3, 4);
    label(i18nText("IDD_IOCONTROL.dt"), 3, 0, 3);
    put(m_controls[DebouncerSpin], 3, 3, 2);
    label(usRange("[0,20000]"), 3, 5, 2);
    label(i18nText("IDD_IOCONTROL.ia"), 4, 0, 3);
    put(m_controls[ActivationCombo], 4, 3, 4);
    label(i18nText("IDD_IOCONTROL.oi"), 5, 0, 3);
    put(m_controls[InverterCombo], 5, 3, 4);
    // Right half, columns 7 to 13.
    label(i18nText("IDD_IOCONTROL.om"), 0, 7, 3);
    put(m_controls[OutputModeCombo], 0, 10, 4);
    label(i18nText("IDD_IOCONTROL.td"), 1, 7, 3);
    put(m_controls[TriggerDelaySpin], 1, 10, 2);
    label(usRange("[0,15000000]"), 1, 12, 2);
    label(i18nText("IDD_IOCONTROL.sdt"), 2, 7, 3);
    put(m_controls[StrobeDelayModeCombo], 2, 10, 4);
    label(i18nText("IDD_IOCONTROL.sdm"), 3, 7, 3);
    put(m_controls[StrobeDelaySpin], 3, 10, 2);
    label(usRange("[0,15000000]"), 3, 12, 2);
    label(i18nText("IDD_IOCONTROL.sd"), 4, 7, 3);
    put(m_controls[StrobeDurationSpin], 4, 10, 2);
    label(usRange("[0,15000000]"), 4, 12, 2);
    label(i18nText("IDD_IOCONTROL.uv"), 5, 7, 3);
    put(m_controls[UserValueSpin], 5, 10, 2);
    label(QString(), 5, 12, 2);
    // The counter rows below a line.
    auto *rule = new QFrame(page);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    put(rule, 6, 0, 14);
    label(i18nText("IDD_IOCONTROL.cs"), 7, 0, 3);
    put(m_controls[CounterSourceCombo], 7, 3, 4);
    label(i18nText("IDD_IOCONTROL.ps"), 7, 7, 3);
    put(m_controls[PsSelectCombo], 7, 10, 4);
    label(i18nText("IDD_IOCONTROL.cv"), 8, 0, 3);
    put(m_controls[CounterSpin], 8, 3, 2);
    label(QStringLiteral("[1,1023]"), 8, 5, 2);
    label(i18nText("IDD_IOCONTROL.cr"), 8, 7, 3);
    put(m_reset, 8, 10, 4);

    // This is the state onLsComboIndexChanged(0) would produce. It is set by hand because the
    // combo boxes already stand at index 0 and no handler is connected yet.
    setEnabled({GpioModeCombo, InverterCombo, OutputModeCombo, StrobeDelayModeCombo,
                StrobeDelaySpin, StrobeDurationSpin, UserValueSpin},
               false);
    setEnabled({DebouncerSpin, ActivationCombo, TriggerDelaySpin}, true);
    combo(InverterCombo)->setCurrentIndex(0);
    // The overload is named because currentIndexChanged also exists with a text argument in Qt 5.
    const auto changed = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(combo(LineCombo), changed, this, &KvTriggerOptionDlg::onLsComboIndexChanged);
    connect(combo(GpioModeCombo), changed, this, &KvTriggerOptionDlg::onGmComboIndexChanged);
    connect(combo(OutputModeCombo), changed, this, &KvTriggerOptionDlg::onOmComboIndexChanged);
    return page;
}

// The cast is unchecked: pass only enumerators that end in Combo, and to spin() only those that
// end in Spin.
QComboBox *KvTriggerOptionDlg::combo(Control c) const
{
    return static_cast<QComboBox *>(m_controls[c]);
}

QSpinBox *KvTriggerOptionDlg::spin(Control c) const
{
    return static_cast<QSpinBox *>(m_controls[c]);
}

// This overload hides QWidget::setEnabled(bool) for calls made through this class. The listed
// controls must already exist, so buildIoPage creates all of them before its first call.
void KvTriggerOptionDlg::setEnabled(std::initializer_list<Control> controls, bool enabled)
{
    for (Control c : controls)
        m_controls[c]->setEnabled(enabled);
}

void KvTriggerOptionDlg::setShowMode(int mode)
{
    m_showMode = mode;
    // A mode without a button, such as 3, is still stored; the checked button stays and the save
    // panel is disabled.
    if (QAbstractButton *button = m_modes->button(mode))
        button->setChecked(true);
    m_savePanel->setEnabled(mode == 2);
}

void KvTriggerOptionDlg::onTriggerModeClicked(int id)
{
    // The mode is taken at the click, not on accept, so the save panel follows at once.
    setShowMode(id);
}

void KvTriggerOptionDlg::setIoTabVisible(bool visible)
{
    // Without this test a second call with true would add the tab again, and a second call with
    // false would look for a page that is no longer there.
    if (visible == m_ioTabPresent)
        return;
    if (visible)
        m_tabs->addTab(m_ioPage, i18nText("ids_ioctrl"));
    else
        m_tabs->removeTab(m_tabs->indexOf(m_ioPage));
    m_ioTabPresent = visible;
}

void KvTriggerOptionDlg::setOptions(const TriggerIoOptions &options)
{
    // The whole record is kept, not just the values shown, because the line handler later reads
    // the debouncer fields from it.
    m_options = options;
    // The debouncer shows the field its line writes back on accept, so that an
    // untouched value is never moved from one field to the other.
    const int line = combo(LineCombo)->currentIndex();
    const int debouncer = line == 2 ? options.debouncerGpio : line == 1 ? 0 : options.debouncerIso;
    spin(DebouncerSpin)->setValue(debouncer);
    spin(TriggerDelaySpin)->setValue(options.triggerDelay);
    spin(StrobeDelaySpin)->setValue(options.strobeDelay);
    spin(StrobeDurationSpin)->setValue(options.strobeDuration);
    spin(UserValueSpin)->setValue(options.userValue);
    // A spin box clamps what it is given: a counterValue of 0 shows as 1, and the next accept
    // stores 1.
    spin(CounterSpin)->setValue(options.counterValue);
}

void KvTriggerOptionDlg::onLsComboIndexChanged(int index)
{
    if (index == 0 || index == 1) {
        m_controls[GpioModeCombo]->setEnabled(false);
        onGmComboIndexChanged(index);
        m_circuit->setText(i18nText("ids_ioctrloc"));
        combo(InverterCombo)->setCurrentIndex(0);
        spin(DebouncerSpin)->setValue(index == 0 ? m_options.debouncerIso : 0);
    } else if (index == 2) {
        setEnabled({GpioModeCombo, DebouncerSpin, ActivationCombo, TriggerDelaySpin}, true);
        setEnabled({InverterCombo, OutputModeCombo, StrobeDelayModeCombo, StrobeDelaySpin,
                    StrobeDurationSpin, UserValueSpin},
                   false);
        m_circuit->setText(QStringLiteral("TTL"));
        combo(InverterCombo)->setCurrentIndex(1);
        spin(DebouncerSpin)->setValue(m_options.debouncerGpio);
    }
}

void KvTriggerOptionDlg::onGmComboIndexChanged(int index)
{
    if (index == 0 || index == 1) {
        const bool input = index == 0;
        setEnabled({DebouncerSpin, ActivationCombo, TriggerDelaySpin}, input);
        setEnabled({InverterCombo, OutputModeCombo}, !input);
    }
    // The strobe and user-value controls are switched off first, and the output-mode handler then
    // enables what its mode needs. Enabling the output box emits no index change, so the handler
    // must be called here. With mode 1 and output mode 5, for example, the strobe controls end up
    // enabled and the user value disabled; with mode 0 the output box is disabled and all four
    // stay off.
    setEnabled({StrobeDelayModeCombo, StrobeDelaySpin, StrobeDurationSpin, UserValueSpin}, false);
    if (m_controls[OutputModeCombo]->isEnabled())
        onOmComboIndexChanged(combo(OutputModeCombo)->currentIndex());
}

void KvTriggerOptionDlg::onOmComboIndexChanged(int index)
{
    // Modes 2 and 5 use the strobe controls and mode 3 the user value. Each of these branches sets
    // both groups, since the mode before may have left the other one enabled.
    switch (index) {
    case 0:
    case 1:
        setEnabled({StrobeDelayModeCombo, StrobeDelaySpin, StrobeDurationSpin, UserValueSpin},
                   false);
        break;
    case 2:
    case 5:
        setEnabled({StrobeDelayModeCombo, StrobeDelaySpin, StrobeDurationSpin}, true);
        setEnabled({UserValueSpin}, false);
        break;
    case 3:
        setEnabled({StrobeDelayModeCombo, StrobeDelaySpin, StrobeDurationSpin}, false);
        setEnabled({UserValueSpin}, true);
        break;
    default:
        break;
    }
}

void KvTriggerOptionDlg::onAccept()
{
    TriggerIoOptions &o = m_options;
    // The line selector is stored first because the choice of debouncer field below reads it.
    // Values are taken from disabled controls as well.
    o.lineSelector = combo(LineCombo)->currentIndex();
    o.gpioMode = combo(GpioModeCombo)->currentIndex();
    o.outputInverter = combo(InverterCombo)->currentIndex();
    o.inputActivation = combo(ActivationCombo)->currentIndex();
    (o.lineSelector == 2 ? o.debouncerGpio : o.debouncerIso) = spin(DebouncerSpin)->value();
    o.triggerDelay = spin(TriggerDelaySpin)->value();
    o.outputMode = combo(OutputModeCombo)->currentIndex();
    o.strobeDelayMode = combo(StrobeDelayModeCombo)->currentIndex();
    o.strobeDelay = spin(StrobeDelaySpin)->value();
    o.strobeDuration = spin(StrobeDurationSpin)->value();
    o.counterSource = combo(CounterSourceCombo)->currentIndex();
    o.counterValue = spin(CounterSpin)->value();
    o.userValue = spin(UserValueSpin)->value();
    o.psSelect = combo(PsSelectCombo)->currentIndex();
    // Accepting comes last, so that whoever is told of the accept finds options() already filled.
    accept();
}
