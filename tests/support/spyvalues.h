#pragma once

#include <QList>
#include <QPair>
#include <QSignalSpy>

// The first argument of each signal a spy caught, as ints.
inline QList<int> firstInts(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toInt();
    return out;
}

// The first two arguments of each signal a spy caught, as pairs of ints (an event
// and its value, say).
inline QList<QPair<int, int>> intPairs(const QSignalSpy &spy)
{
    QList<QPair<int, int>> out;
    for (const QList<QVariant> &args : spy)
        out << qMakePair(args.at(0).toInt(), args.at(1).toInt());
    return out;
}
