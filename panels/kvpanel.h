#pragma once

#include <QIcon>
#include <QWidget>

class QGroupBox;
class QLayout;
class QVBoxLayout;
class KvNavBar;

// Base of every camera setting panel: a title bar (KvNavBar) over a content group box.
//
// How to write a panel:
//   - the constructor runs KvPanel(nullptr or parent), stores its parent, sets its own
//     fields and calls init();
//   - initTitle() is one line: makeTitle("wb", "ids_whitebalance", m_parent);
//   - initUI() builds the controls (the row helpers of panels/sliderrow.h,
//     panels/endlabelledslider.h, panels/kvstepbutton.h help), then setContent(layout);
//   - hideStatusChanged() is overridden only by panels whose visibility matters to the
//     camera, to emit their own signal with a fixed code.
// Setters that a camera event drives use panels/silentsetters.h, so they never echo a
// value back to the camera; texts use panels/panelformat.h.
class KvPanel : public QWidget
{
    Q_OBJECT
public:
    explicit KvPanel(QWidget *parent = nullptr);

    virtual bool hideStatus() const { return m_collapsed; }

    void init();
    void setCompactMode(bool on);
    void toggleCompactMode();
    // Greys out the content only; the title bar keeps folding and unfolding.
    void setContentEnabled(bool on);
    // The picture for the Normal and the Disabled mode, so the disabled title button
    // shows it in full colour.
    static QIcon makeTitleIcon(const QString &path);

    bool isCompact() const { return m_compact; }
    // Written and read only by the control panel.
    bool isUserHidden() const { return m_userHidden; }
    void setUserHidden(bool hidden) { m_userHidden = hidden; }

    KvNavBar *titleBar() const { return m_titleBar; }
    QGroupBox *groupBox() const { return m_groupBox; }
    QString iconPath() const { return m_iconPath; }
    QString caption() const { return m_caption; }

public slots:
    void hideGroupBox();

protected:
    virtual void initTitle() = 0;
    virtual void initUI() = 0;
    virtual void hideStatusChanged() {}

    // A titled group box for the panel's content, its title kept above its controls
    // (the content box's frameless style, which reaches every group box inside it,
    // would otherwise let the first row cover the title).
    static QGroupBox *titledBox(const QString &title);
    // icon ":/images/<iconName>.png", caption i18nText(captionKey), title bar on barParent.
    void makeTitle(const char *iconName, const char *captionKey, QWidget *barParent);
    // The same with a caption of its own (already translated, or a literal).
    void makeTitle(const char *iconName, const QString &caption, QWidget *barParent);
    // A new group box holding the layout becomes the content.
    void setContent(QLayout *layout);

    KvNavBar *m_titleBar = nullptr;
    QGroupBox *m_groupBox = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QString m_iconPath;
    QString m_caption;
    bool m_collapsed = false;
    bool m_compact = false;
    bool m_userHidden = false;
};
