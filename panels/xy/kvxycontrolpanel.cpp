/*
 * Shows the stage's parameters in an editable table with an arrow pad and passes the user's input
 * to a KvXYControl on a worker thread. setupControl creates controller and thread and wires them;
 * from then on requests go out as signals and values come back through onParamRead, queued in both
 * directions so that slow stage calls do not stall the page. A reset or go-home locks the controls
 * until onMoveFinished or the axis's stop button unlocks them. dropController has to run before a
 * new pair is made, and again in the destructor.
 */
#include "panels/xy/kvxycontrolpanel.h"

#include "base/i18n.h"
#include "base/sdkbinding.h"
#include "panels/xy/kvxycontrol.h"
#include "panels/xy/rangespinbox.h"
#include "panels/xy/xyarrowpad.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

namespace {

constexpr int ResetIndex = 16;
constexpr int HomeIndex = 17;
constexpr int StopIndex = 18;

// Captions of the parameter ids 1 to 15.
const char *const paramKeys[16] = {
    nullptr,
    "IDD_XYCONTROL.1",
    "IDD_XYCONTROL.2",
    "IDD_XYCONTROL.3",
    "IDD_XYCONTROL.4",
    "IDD_XYCONTROL.5",
    "IDD_XYCONTROL.6",
    "IDD_XYCONTROL.7",
    "IDD_XYCONTROL.8",
    "IDD_XYCONTROL.9",
    "IDD_XYCONTROL.10",
    "IDD_XYCONTROL.11",
    "IDD_XYCONTROL.12",
    "IDD_XYCONTROL.13",
    "IDD_XYCONTROL.14",
    "IDD_XYCONTROL.15",
};

QString axisPrefix(int axis)
{
    return axis == 0 ? QStringLiteral("X ") : QStringLiteral("Y ");
}

bool isArrowKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

int propertyOf(const QObject *o, const char *name)
{
    return o->property(name).toInt();
}

} // namespace

KvXYControlPanel::KvXYControlPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("xyControlPanel"));
    // The page filters its own events to see the arrow-key releases that end a jog; the shortcuts
    // below report only presses.
    installEventFilter(this);

    auto *main = new QVBoxLayout(this);
    buildTable();
    main->addWidget(m_table);

    m_continuousMode = new QCheckBox(i18nText("ids_conmode"), this);
    m_reconnectButton = new QPushButton(i18nText("IDD_XYCONTROL.reconnection"), this);
    m_rebootButton = new QPushButton(i18nText("IDD_XYCONTROL.reboot"), this);
    // A click leaves the keyboard focus where it is, so an editor being typed in does not finish
    // and write its value first.
    m_rebootButton->setFocusPolicy(Qt::NoFocus);
    connect(m_reconnectButton, &QPushButton::clicked, this, &KvXYControlPanel::setupControl);
    connect(m_rebootButton, &QPushButton::clicked, this, &KvXYControlPanel::reboot);
    auto *switches = new QHBoxLayout;
    switches->addWidget(m_continuousMode);
    switches->addWidget(m_reconnectButton);
    switches->addWidget(m_rebootButton);
    main->addLayout(switches);

    auto *box = new QGroupBox(this);
    auto *boxRow = new QHBoxLayout(box);
    m_pad = new XyArrowPad(m_continuousMode, box);
    boxRow->addStretch();
    boxRow->addWidget(m_pad);
    boxRow->addStretch();
    main->addWidget(box);
    connect(m_pad, &XyArrowPad::stepMove, this, &KvXYControlPanel::stepMove);

    addArrowShortcut(Qt::Key_Up, 1, +1);
    addArrowShortcut(Qt::Key_Down, 1, -1);
    addArrowShortcut(Qt::Key_Left, 0, -1);
    addArrowShortcut(Qt::Key_Right, 0, +1);

    // A held key whose release goes to another widget must not leave the stage
    // stepping: a jog also ends when the focus leaves the page.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (m_pad->isJogging() && now && now != this && !isAncestorOf(now))
            m_pad->stopJog();
    });

    setupControl();
}

KvXYControlPanel::~KvXYControlPanel()
{
    // The teardown hides the page, which moves the focus and ends a focused editor's
    // editing: neither may reach this half-destroyed page (nor write a half-typed
    // value to the stage).
    disconnect(qApp, nullptr, this, nullptr);
    for (QObject *child : findChildren<QObject *>())
        QObject::disconnect(child, nullptr, this, nullptr);
    dropController();
}

void KvXYControlPanel::buildTable()
{
    // Fifteen parameter rows and three button rows; each axis takes two columns, so the Y value of
    // id 4 is in row 3, column 3, counted from 0.
    m_table = new QTableWidget(18, 4, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("X ") + i18nText("ids_name"),
                                        QStringLiteral("X ") + i18nText("ids_settings"),
                                        QStringLiteral("Y ") + i18nText("ids_name"),
                                        QStringLiteral("Y ") + i18nText("ids_settings")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int axis = 0; axis < 2; ++axis) {
        const int nameColumn = 2 * axis;
        for (int id = XyParamFirst; id <= XyParamLast; ++id) {
            auto *name = new QTableWidgetItem(axisPrefix(axis) + i18nText(paramKeys[id]));
            name->setFlags(name->flags() & ~Qt::ItemIsEditable);
            m_table->setItem(id - 1, nameColumn, name);
            m_editors[axis][id] = makeEditor(id, axis);
            m_table->setCellWidget(id - 1, nameColumn + 1, m_editors[axis][id]);
        }
        const char *keys[3] = {"ids_reset", "IDD_XYCONTROL.gotohome", "ids_stop"};
        for (int i = 0; i < 3; ++i) {
            QPushButton *button = makeAxisButton(keys[i], axis);
            m_editors[axis][ResetIndex + i] = button;
            m_table->setCellWidget(15 + i, nameColumn + 1, button);
            auto *empty = new QTableWidgetItem;
            empty->setFlags(empty->flags() & ~Qt::ItemIsEditable);
            m_table->setItem(15 + i, nameColumn, empty);
        }
    }
}

QWidget *KvXYControlPanel::makeEditor(int id, int axis)
{
    const int flags = xyParamFlags[id];
    QWidget *editor = nullptr;
    // xyParamFlags picks the editor: 3 (id 13) gives a spin box, 1 (id 10) and 5 (id 14) a
    // disabled line edit, 0 (id 12) a line edit the user can fill.
    if ((flags & 3) == 3) {
        auto *spin = new RangeSpinBox(m_table);
        // Id and axis are read when the editing ends, by which time the properties set at the end
        // of this function are in place.
        connect(spin, &QSpinBox::editingFinished, this, [this, spin] {
            emit writeParam(propertyOf(spin, "id"), propertyOf(spin, "axis"), spin->value());
        });
        editor = spin;
    } else {
        auto *edit = new QLineEdit(m_table);
        edit->setValidator(new QIntValidator(0, 99999, edit));
        if (flags & 1) {
            edit->setReadOnly(true);
            edit->setEnabled(false);
        } else {
            connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
                emit writeParam(propertyOf(edit, "id"), propertyOf(edit, "axis"),
                                edit->text().toInt());
            });
        }
        editor = edit;
    }
    editor->setProperty("axis", axis);
    editor->setProperty("id", id);
    return editor;
}

QPushButton *KvXYControlPanel::makeAxisButton(const char *key, int axis)
{
    auto *button = new QPushButton(i18nText(key), m_table);
    button->setProperty("axis", axis);
    button->setFocusPolicy(Qt::NoFocus);
    const QByteArray which(key);
    connect(button, &QPushButton::clicked, this, [this, which, axis] {
        if (which == "ids_stop") {
            // A stop unlocks the page without waiting for an answer; otherwise the controls come
            // back with moveFinished or a successful init.
            setControlsEnabled(true);
            emit stop(axis);
            return;
        }
        setControlsEnabled(false);
        // Must follow the general lock, which disables both stop buttons: only the stop of the
        // moving axis is enabled again.
        m_editors[axis][StopIndex]->setEnabled(true);
        if (which == "ids_reset")
            emit reset(axis);
        else
            emit gotoHome(axis);
    });
    return button;
}

void KvXYControlPanel::addArrowShortcut(Qt::Key key, int axis, int dir)
{
    auto *action = new QAction(this);
    action->setShortcut(QKeySequence(key));
    // The arrows act only while the focus is on the page or inside it, and the shortcut works only
    // because addAction below ties the action to the page.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, [this, axis, dir] {
        // The up button is tested for all four directions, so the shortcuts follow the lock that
        // setControlsEnabled puts on the pad.
        if (m_pad->upButton()->isEnabled())
            m_pad->press(axis, dir);
    });
    addAction(action);
}

QWidget *KvXYControlPanel::editor(int axis, int index) const
{
    return axis >= 0 && axis < 2 && index >= 1 && index <= StopIndex ? m_editors[axis][index]
                                                                     : nullptr;
}

void KvXYControlPanel::setControlsEnabled(bool enable)
{
    for (int axis = 0; axis < 2; ++axis) {
        // Editors without bit 1 are left alone: the read-only ones stay disabled, and the line
        // edit of id 12 stays usable during a move.
        for (int id = XyParamFirst; id <= XyParamLast; ++id)
            if (xyParamFlags[id] & 2)
                m_editors[axis][id]->setEnabled(enable);
        for (int i = ResetIndex; i <= StopIndex; ++i)
            m_editors[axis][i]->setEnabled(enable);
    }
    m_continuousMode->setEnabled(enable);
    m_rebootButton->setEnabled(enable);
    m_pad->setArrowsEnabled(enable);
    // Reconnecting stays possible in the locked state, as it is the way back after a lost stage.
    m_reconnectButton->setEnabled(true);
    // A jog started before the lock would otherwise go on sending steps.
    if (!enable)
        m_pad->stopJog();
}

void KvXYControlPanel::onJogTimeout()
{
    m_pad->onJogTimeout();
}

void KvXYControlPanel::onParamRead(int id, int axis, xyParam param)
{
    QWidget *w = editor(axis, id);
    // editor() also accepts the button indexes 16 to 18, which hold no parameter.
    if (!w || id > XyParamLast || w->hasFocus())
        return; // the user is typing in it
    const bool blocked = w->blockSignals(true);
    if (auto *spin = qobject_cast<QSpinBox *>(w)) {
        // Range first: with an old range of 0 to 100, a new value of 500 in 0 to 1000 would be cut
        // to 100.
        spin->setRange(param.min, param.max);
        spin->setValue(param.value);
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        edit->setText(QString::number(param.value));
    }
    w->blockSignals(blocked);
}

void KvXYControlPanel::onInitFinished(bool ok)
{
    // A report of a controller this page has already dropped (a lost stage may
    // report twice, and a reconnect replaces the controller) changes nothing.
    if (sender() && sender() != m_controller)
        return;
    if (ok) {
        setControlsEnabled(true);
        emit readAllParams();
    } else {
        // The controller can be deleted in this slot because its signal came queued, so it is not
        // in the middle of emitting it.
        dropController();
        setControlsEnabled(false);
    }
    emit initFinished(ok);
}

void KvXYControlPanel::onMoveFinished()
{
    setControlsEnabled(true);
}

void KvXYControlPanel::dropController()
{
    // The thread has ended before the delete, so no slot of the controller is running when its
    // destructor closes the stage from this thread. Requests not yet taken up are dropped with it.
    if (m_workerThread) {
        m_workerThread->quit();
        m_workerThread->wait();
    }
    delete m_controller;
    m_controller = nullptr;
    delete m_workerThread;
    m_workerThread = nullptr;
}

void KvXYControlPanel::setupControl()
{
    if (!sdkBinding || !sdkBinding->accessoryLibrary)
        return;
    // The old controller has closed its stage when this returns, so the new one can open the same
    // port.
    dropController();
    // Created without a parent, because moveToThread refuses an object that has one.
    m_controller = new KvXYControl;
    m_workerThread = new QThread(this);
    m_controller->moveToThread(m_workerThread);
    KvXYControl *c = m_controller;
    const auto queued = Qt::QueuedConnection;
    connect(this, &KvXYControlPanel::readAllParams, c, &KvXYControl::onReadAllParams, queued);
    connect(this, &KvXYControlPanel::writeParam, c, &KvXYControl::onWriteParam, queued);
    connect(this, &KvXYControlPanel::stepMove, c, &KvXYControl::onStepMove, queued);
    connect(this, &KvXYControlPanel::reset, c, &KvXYControl::onReset, queued);
    connect(this, &KvXYControlPanel::gotoHome, c, &KvXYControl::onGotoHome, queued);
    connect(this, &KvXYControlPanel::stop, c, &KvXYControl::onStop, queued);
    connect(this, &KvXYControlPanel::reboot, c, &KvXYControl::onReboot, queued);
    connect(c, &KvXYControl::paramRead, this, &KvXYControlPanel::onParamRead, queued);
    connect(c, &KvXYControl::move, this, &KvXYControlPanel::movePlatform, queued);
    connect(c, &KvXYControl::moveFinished, this, &KvXYControlPanel::onMoveFinished, queued);
    connect(c, &KvXYControl::initFinished, this, &KvXYControlPanel::onInitFinished, queued);
    // Detecting and opening the stage thus happens on the worker thread, after the connections
    // above are in place.
    connect(m_workerThread, &QThread::started, c, &KvXYControl::initxyControl);
    m_workerThread->start(QThread::InheritPriority);
}

bool KvXYControlPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A held key can send auto-repeat releases as well; acting on them would end the jog while
        // the key is still down.
        if (isArrowKey(key->key()) && !key->isAutoRepeat())
            m_pad->release();
    }
    return QWidget::eventFilter(watched, event);
}
