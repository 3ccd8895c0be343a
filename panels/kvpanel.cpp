/*
 * Assembles a panel from a title bar and a content box and manages its folding and compact mode.
 * init() drives the construction: the derived class's initTitle() and initUI() supply the two
 * parts, which are then stacked in one layout. A release on the title bar comes back as
 * switchHideStatus and folds the content through hideGroupBox(). Either part may be absent, so the
 * code tests both pointers before use.
 */
#include "panels/kvpanel.h"

#include "base/appglobals.h"
#include "base/i18n.h"
#include "panels/kvnavbar.h"

#include <QGroupBox>
#include <QVBoxLayout>

KvPanel::KvPanel(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
}

// Must be called from the derived constructor, not from this one, where the pure virtual
// initTitle() and initUI() could not yet reach their overrides.
void KvPanel::init()
{
    initTitle();
    if (m_titleBar)
        connect(m_titleBar, &KvNavBar::switchHideStatus, this, &KvPanel::hideGroupBox);
    initUI();
    m_layout = new QVBoxLayout;
    if (m_titleBar) {
        m_titleBar->setStyleSheet(QStringLiteral("background-color: rgb(190, 190, 190);"));
        m_layout->addWidget(m_titleBar);
    }
    if (m_groupBox) {
        m_groupBox->setAlignment(Qt::AlignTop);
        m_groupBox->setStyleSheet(
            QStringLiteral("QGroupBox{ margin-top: 0px; margin-bottom: 0px; border: none; };"));
        m_layout->addWidget(m_groupBox);
    }
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setLayout(m_layout);
    setStyleSheet(QStringLiteral("color:rgb(38, 38, 38);"));
}

QGroupBox *KvPanel::titledBox(const QString &title)
{
    auto *box = new QGroupBox(title);
    box->setStyleSheet(
        QStringLiteral("QGroupBox{ border: none; margin-top: 0px; padding-top: 1em; }"
                       "QGroupBox::title{ subcontrol-origin: padding; "
                       "subcontrol-position: top left; }"));
    return box;
}

void KvPanel::makeTitle(const char *iconName, const char *captionKey, QWidget *barParent)
{
    makeTitle(iconName, i18nText(captionKey), barParent);
}

void KvPanel::makeTitle(const char *iconName, const QString &caption, QWidget *barParent)
{
    m_iconPath = QStringLiteral(":/images/") + QLatin1String(iconName) + QStringLiteral(".png");
    m_caption = caption;
    m_titleBar = new KvNavBar(makeTitleIcon(m_iconPath), m_caption, barParent);
}

// Has to run within initUI(), because init() adds m_groupBox to the panel's layout right after it.
void KvPanel::setContent(QLayout *layout)
{
    m_groupBox = new QGroupBox;
    m_groupBox->setLayout(layout);
}

void KvPanel::hideGroupBox()
{
    if (m_compact)
        return;
    m_collapsed = !m_collapsed;
    if (m_groupBox)
        m_groupBox->setVisible(!m_collapsed);
    if (m_titleBar)
        m_titleBar->setCollapsedIcon(m_collapsed);
    // Called last, so an override already sees the new state in hideStatus().
    hideStatusChanged();
}

void KvPanel::setCompactMode(bool on)
{
    m_compact = on;
    if (m_titleBar)
        m_titleBar->setCompact(on);
    // Compact mode shows the content even if it was folded, but leaves m_collapsed alone, so
    // leaving compact mode folds it again.
    if (m_groupBox)
        m_groupBox->setVisible(on || !m_collapsed);
    setMaximumWidth(dpiScale(on ? 320 : 640));
}

void KvPanel::toggleCompactMode()
{
    m_compact = !m_compact;
    if (m_groupBox)
        m_groupBox->setVisible(m_compact || !m_collapsed);
    // The bar flips its own flag, so panel and bar stay in step only if they agreed before the
    // call.
    if (m_titleBar)
        m_titleBar->toggleCompact();
    setMaximumWidth(dpiScale(m_compact ? 320 : 640));
}

void KvPanel::setContentEnabled(bool on)
{
    if (m_groupBox)
        m_groupBox->setEnabled(on);
}

QIcon KvPanel::makeTitleIcon(const QString &path)
{
    QIcon icon;
    icon.addFile(path, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(path, QSize(), QIcon::Disabled, QIcon::Off);
    return icon;
}
