/*
 * Builds the controls for several image settings, forwards user changes as signals, and lets
 * callers write the camera's values back. Slider values written back go through setRowSilently,
 * which updates the number label too, because the slots that otherwise do it are not triggered.
 * The debayer, tone mapping and shutter setters let the caller choose whether a change emits. The
 * second variant still creates the sharpness widgets, so code that touches them finds valid
 * pointers.
 */
#include "panels/kvmiscpanel.h"

#include "base/appglobals.h"
#include "base/i18n.h"
#include "panels/silentsetters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace {
// An item's position is the index sent by the combo's signal and taken by its setter, so
// reordering these keys changes what an index selects.
const char *const debayerKeys[] = {"ids_bilinear", "ids_vng", "ids_ahd", "ids_ea"};
const char *const toneMappingKeys[] = {"ids_dis", "ids_poly", "ids_log"};

void setRowSilently(const SliderRow &row, int value, int min, int max)
{
    // The number shown comes from the returned position, not from the requested value.
    const int position = setSliderSilently(row.slider, value, min, max);
    row.value->setText(QString::number(position));
}
} // namespace

KvMiscPanel::KvMiscPanel(QWidget *parent, bool withoutSharpness)
    : KvPanel(parent), m_parent(parent), m_withoutSharpness(withoutSharpness)
{
    init();
}

void KvMiscPanel::initTitle()
{
    makeTitle("misc", "ids_misc", m_parent);
}

void KvMiscPanel::initUI()
{
    auto *grid = new QGridLayout;
    int row = 1;
    // The sharpness row exists in both variants but is laid out and connected only in
    // the first; the second variant keeps its widgets hidden, outside the layout.
    const SliderRowSpec plain{0, 99, 0, QStringLiteral("0")};
    if (m_withoutSharpness) {
        m_sharpness = makeSliderRow(i18nText("ids_srp"), plain);
        // No layout adopts these widgets, so the panel becomes their parent and deletes them;
        // hide() keeps them from appearing with it.
        for (QWidget *w : std::initializer_list<QWidget *>{m_sharpness.caption, m_sharpness.value,
                                                           m_sharpness.slider}) {
            w->setParent(this);
            w->hide();
        }
    } else {
        m_sharpness = addSliderRow(grid, row, i18nText("ids_srp"), plain);
        connect(m_sharpness.slider, &QSlider::valueChanged, this,
                &KvMiscPanel::onValueSharpnessChanged);
        // Denoise therefore starts at grid row 3 in the first variant and at row 1 in the second.
        row += 2;
    }
    m_denoise = addSliderRow(grid, row, i18nText("ids_den"), plain);
    connect(m_denoise.slider, &QSlider::valueChanged, this, &KvMiscPanel::onValueDenoiseChanged);

    m_lowNoise = new QCheckBox(i18nText("ids_lnoise"));
    connect(m_lowNoise, &QCheckBox::stateChanged, this, &KvMiscPanel::OnLowNoise);
    auto *lowNoiseRow = new QHBoxLayout;
    lowNoiseRow->addWidget(m_lowNoise);
    lowNoiseRow->addWidget(new QLabel(i18nText("ids_lntip")));

    m_antiShutter = new QCheckBox(i18nText("ids_antise"));
    // Unlike low noise, this passes the raw Qt state on: 0 when unchecked, 2 when checked.
    connect(m_antiShutter, &QCheckBox::stateChanged, this, &KvMiscPanel::setAntiShutter);

    m_debayer = new QComboBox;
    m_debayer->setMinimumWidth(dpiScale(150));
    for (const char *key : debayerKeys)
        m_debayer->addItem(i18nText(key));
    m_toneMapping = new QComboBox;
    for (const char *key : toneMappingKeys)
        m_toneMapping->addItem(i18nText(key));
    m_shutter = new QComboBox;
    m_shutter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Connected after the two fixed lists are filled, since the first item added to an empty combo
    // becomes current and would emit index 0.
    connect(m_debayer, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KvMiscPanel::DebayerCbbIndexChanged);
    connect(m_toneMapping, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KvMiscPanel::ToneMappingCbbIndexChanged);
    connect(m_shutter, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KvMiscPanel::ShutterCbbIndexChanged);
    auto *captions = new QVBoxLayout;
    auto *combos = new QVBoxLayout;
    const char *const captionKeys[] = {"ids_debayer", "ids_tonem", "ids_sm"};
    QComboBox *const comboList[] = {m_debayer, m_toneMapping, m_shutter};
    for (int i = 0; i < 3; ++i) {
        auto *caption = new QLabel(i18nText(captionKeys[i]));
        captions->addWidget(caption);
        combos->addWidget(comboList[i]);
        if (comboList[i] == m_shutter)
            m_shutterCaption = caption;
    }
    // The shutter row shows only with the shutter modes of a camera that has them.
    m_shutterCaption->setVisible(false);
    // Hidden explicitly, so caption and combo stay hidden when the panel itself is shown.
    m_shutter->setVisible(false);
    auto *comboRow = new QHBoxLayout;
    comboRow->addLayout(captions);
    comboRow->addLayout(combos);

    m_defaults = new QPushButton(i18nText("ids_defaults"));
    connect(m_defaults, &QPushButton::clicked, this, &KvMiscPanel::clickedMiscDefault);
    auto *defaultsRow = new QVBoxLayout;
    defaultsRow->addStretch();
    defaultsRow->addWidget(m_defaults, 0, Qt::AlignCenter);
    defaultsRow->addStretch();

    auto *content = new QVBoxLayout;
    content->addLayout(grid);
    content->addLayout(lowNoiseRow);
    content->addWidget(m_antiShutter);
    content->addLayout(comboRow);
    content->addLayout(defaultsRow);
    setContent(content);
}

void KvMiscPanel::setSharpness(int value, int min, int max)
{
    // In the second variant the call does nothing, and the hidden slider keeps its starting value.
    if (!m_withoutSharpness)
        setRowSilently(m_sharpness, value, min, max);
}

void KvMiscPanel::setDenoise(int value, int min, int max)
{
    setRowSilently(m_denoise, value, min, max);
}

void KvMiscPanel::setDebayer(int index, bool silent)
{
    setComboIndex(m_debayer, index, silent);
}

void KvMiscPanel::setToneMapping(int index, bool silent)
{
    setComboIndex(m_toneMapping, index, silent);
}

void KvMiscPanel::setShutter(int index, bool silent)
{
    setComboIndex(m_shutter, index, silent);
}

void KvMiscPanel::clearShutterItems()
{
    // Blocks the -1 that clear() emits when an item was selected; addShutterItem brings the row
    // back with the first new mode.
    const QSignalBlocker blocker(m_shutter);
    m_shutter->clear();
    m_shutterCaption->setVisible(false);
    m_shutter->setVisible(false);
}

void KvMiscPanel::addShutterItem(const QString &text)
{
    appendSilently(m_shutter, text);
    m_shutterCaption->setVisible(true);
    m_shutter->setVisible(true);
}

void KvMiscPanel::setSharpnessEnabled(bool on)
{
    // Valid in both variants, because the slider exists even when it is hidden.
    m_sharpness.slider->setEnabled(on);
}
void KvMiscPanel::setDenoiseEnabled(bool on)
{
    m_denoise.slider->setEnabled(on);
}
void KvMiscPanel::setLowNoiseEnabled(bool on)
{
    m_lowNoise->setEnabled(on);
}
void KvMiscPanel::setDebayerEnabled(bool on)
{
    m_debayer->setEnabled(on);
}
void KvMiscPanel::setToneMappingEnabled(bool on)
{
    m_toneMapping->setEnabled(on);
}
void KvMiscPanel::setAntiShutterEnabled(bool on)
{
    m_antiShutter->setEnabled(on);
}

void KvMiscPanel::onValueSharpnessChanged(int value)
{
    // A directly connected listener runs before the label changes and still finds the old number
    // there.
    emit valueSharpnessChanged(value);
    m_sharpness.value->setText(QString::number(value));
}

void KvMiscPanel::onValueDenoiseChanged(int value)
{
    emit valueDenoiseChanged(value);
    m_denoise.value->setText(QString::number(value));
}

void KvMiscPanel::OnLowNoise(int val)
{
    // Maps Qt's 0 and 2 to 0 and 1; the partially checked state (1) emits nothing.
    if (val == Qt::Unchecked)
        emit enableLowNoise(0);
    else if (val == Qt::Checked)
        emit enableLowNoise(1);
}
