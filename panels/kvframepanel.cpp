/*
 * Shows the frame rate either as a level slider or as a precise slider with an optional bandwidth
 * row. The widgets of both modes are built once into a single grid, and the two show methods
 * switch between them by visibility alone, so slider values survive a switch. Level and bandwidth
 * changes leave as signals, while the precise slider and the rate labels are only created here and
 * reached through getters.
 */
#include "panels/kvframepanel.h"

#include "base/i18n.h"
#include "panels/silentsetters.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

namespace {
void setShown(std::initializer_list<QWidget *> widgets, bool shown)
{
    for (QWidget *w : widgets)
        w->setVisible(shown);
}
} // namespace

KvFramePanel::KvFramePanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    init();
}

void KvFramePanel::initTitle()
{
    makeTitle("speed", "ids_framerate", m_parent);
}

void KvFramePanel::initUI()
{
    m_speed = new QSlider(Qt::Horizontal);
    m_speed->setRange(0, 3);
    m_speed->setTickInterval(1);
    m_speed->setTickPosition(QSlider::TicksAbove);
    m_low = new QLabel(i18nText("ids_low"));
    m_high = new QLabel(i18nText("ids_high"));

    m_bandwidth = new QSlider(Qt::Horizontal);
    m_bandwidth->setRange(0, 100);
    m_bandwidth->setTickInterval(1);
    m_bandwidth->setValue(100);
    m_bandCaption = new QLabel(i18nText("ids_bandw"));
    m_bandValue = new QLabel(QStringLiteral("100%"));
    m_bandMax = new QLabel(QStringLiteral("100%"));

    m_rateCaption = new QLabel(i18nText("ids_framerate"));
    m_rateValue = new QLabel;
    m_rateRange = new QLabel;
    m_precise = new QSlider(Qt::Horizontal);

    auto *desc = new QLabel(i18nText("IDD_CAMERASPEED.com"));
    desc->setWordWrap(true);

    // Connected after the initial values are set, so that moving the bandwidth slider to 100 above
    // sends no valueBandWidthChanged.
    connect(m_speed, &QSlider::valueChanged, this, &KvFramePanel::onValueChangedFrameSpeedLevel);
    connect(m_bandwidth, &QSlider::valueChanged, this, &KvFramePanel::onValueChangedBandWidth);

    auto labelRow = [](QLabel *caption, QLabel *value, QLabel *end) {
        auto *row = new QHBoxLayout;
        row->addWidget(caption);
        row->addStretch();
        row->addWidget(value);
        row->addStretch();
        row->addWidget(end);
        return row;
    };
    auto *grid = new QGridLayout;
    grid->addWidget(m_low, 0, 0, Qt::AlignLeft);
    grid->addWidget(m_high, 0, 7, Qt::AlignRight);
    grid->addWidget(m_speed, 1, 0, 1, 8);
    grid->addLayout(labelRow(m_bandCaption, m_bandValue, m_bandMax), 2, 0, 1, 8);
    grid->addWidget(m_bandwidth, 3, 0, 1, 8);
    grid->addLayout(labelRow(m_rateCaption, m_rateValue, m_rateRange), 4, 0, 1, 8);
    grid->addWidget(m_precise, 5, 0, 1, 8);
    grid->addWidget(desc, 6, 0, 4, 8);
    setContent(grid);
}

void KvFramePanel::setFrameSpeed(int value, int min, int max)
{
    setSliderSilently(m_speed, value, min, max);
}

// initUI() hides nothing, so one of the two mode methods has to run before the panel shows a
// single mode.
void KvFramePanel::showLevelMode()
{
    setShown({m_speed, m_low, m_high}, true);
    setShown({m_precise, m_bandwidth, m_bandCaption, m_bandValue, m_bandMax, m_rateCaption,
              m_rateValue, m_rateRange},
             false);
}

// The bandwidth row is set in both cases, so a call with false also hides a row that an earlier
// call with true had shown.
void KvFramePanel::showPreciseMode(bool bandwidth)
{
    setShown({m_speed, m_low, m_high}, false);
    setShown({m_precise, m_rateCaption, m_rateValue, m_rateRange}, true);
    setShown({m_bandwidth, m_bandCaption, m_bandValue, m_bandMax}, bandwidth);
}

void KvFramePanel::onValueChangedFrameSpeedLevel(int value)
{
    emit valueFrameSpeedChanged(value);
}

// The label is written before the signal goes out, so a directly connected receiver can still
// replace the text through bandWidthValueLabel().
void KvFramePanel::onValueChangedBandWidth(int value)
{
    m_bandValue->setText(QString::number(value));
    emit valueBandWidthChanged(value);
}
