#pragma once

#include <QMetaMethod>
#include <QObject>

// Connections to an object's signals, counted through QObject's own bookkeeping.
struct SignalPeek : QObject
{
    using QObject::receivers;
};

// All receivers of all signals an object's class adds to QObject.
inline int receiverCount(const QObject *sender)
{
    int n = 0;
    const QMetaObject *mo = sender->metaObject();
    for (int i = QObject::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Signal)
            continue;
        const QByteArray signature = "2" + m.methodSignature();
        n += (sender->*(&SignalPeek::receivers))(signature.constData());
    }
    return n;
}
