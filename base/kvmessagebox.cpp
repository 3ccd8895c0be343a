/*
 * Shows a text with a row of buttons and turns the way the dialog closes into a button code. The
 * constructor builds the label and has addButtons create a KvMessageButton for each known bit of
 * the mask. A click reaches messageBtnClicked, which stores the sender's code and accepts; exec
 * then reads the outcome through pressedCode, where the stored code counts only after an accept.
 */
#include "base/kvmessagebox.h"

#include "base/appglobals.h"
#include "base/i18n.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

KvMessageButton::KvMessageButton(int code, const QString &caption, QWidget *parent)
    : QPushButton(caption, parent), m_code(code)
{
}

// Built on first use, so a responder can be set at any point, even during static initialisation.
static KvMessageBox::Responder &testResponder()
{
    static KvMessageBox::Responder responder;
    return responder;
}

void KvMessageBox::setTestResponder(Responder responder)
{
    testResponder() = std::move(responder);
}

KvMessageBox::KvMessageBox(QWidget *parent, const QString &text, int mask, int defaultCode)
    : QDialog(parent), m_text(text), m_mask(mask), m_defaultCode(defaultCode)
{
    setObjectName(QStringLiteral("KvMessageBox"));
    setWindowTitle(QString::fromUtf8(productName()));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint &
                   ~Qt::WindowContextHelpButtonHint);

    // Plain or rich text, as the label detects it.
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("KvMessageText"));
    label->setMinimumWidth(320);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
    label->setContentsMargins(4, 0, 4, 4);
    label->setIndent(2);
    auto *labelRow = new QHBoxLayout;
    labelRow->addWidget(label);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    // The stretch goes in before the buttons, which keeps them at the right edge.
    m_buttonRow->addStretch(1);
    addButtons(mask);

    auto *separator = new QFrame(this);
    separator->setContentsMargins(4, 4, 4, 4);
    separator->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 8);
    layout->setSpacing(4);
    layout->addLayout(labelRow);
    layout->addStretch(1);
    layout->addWidget(separator);
    layout->addLayout(m_buttonRow);
    resize(sizeHint());
}

void KvMessageBox::addButtons(int mask)
{
    // The table's order, not the bit values, sets the order on screen: mask 67 (Yes 2, No 1,
    // Cancel 64) gives Yes, No, Cancel. Bits without a row add nothing.
    static const struct
    {
        int code;
        const char *key;
    } order[] = {{Yes, "ids_yes"},
                 {No, "ids_no"},
                 {SaveYes, "IDD_PROMTSAVE.yes"},
                 {SaveNo, "IDD_PROMTSAVE.no"},
                 {Continue, "IDD_SFT.con"},
                 {Cancel, "ids_cancel"},
                 {Ok, "ids_ok"},
                 {Reselect, "IDD_SFT.res"}};
    for (const auto &b : order)
        if (mask & b.code)
            addButton(b.code, i18nText(b.key));
}

void KvMessageBox::addButton(int code, const QString &caption)
{
    auto *button = new KvMessageButton(code, caption, this);
    button->setObjectName(QStringLiteral("KvMessageButton_%1").arg(code));
    button->setMinimumWidth(80);
    // Enter presses the default code's button; without one no button is default.
    button->setAutoDefault(code == m_defaultCode);
    connect(button, &QPushButton::clicked, this, &KvMessageBox::messageBtnClicked);
    m_buttonRow->addWidget(button);
}

void KvMessageBox::messageBtnClicked()
{
    // Called directly, there is no sender: the code stays as it was and the box is still accepted.
    if (auto *button = qobject_cast<KvMessageButton *>(sender()))
        m_result = button->code();
    accept();
}

int KvMessageBox::exec()
{
    if (testResponder())
        return testResponder()(*this);
    // Clears the code of an earlier run, so an accept without a button returns Cancel.
    m_result = Cancel;
    QDialog::exec();
    return pressedCode();
}
