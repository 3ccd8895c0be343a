/*
 * Turns microsecond counts and scaled numbers into the short texts the panels show. Both exposure
 * functions split the time with splitMicroseconds and pick a layout by the largest unit that is
 * not zero, while the remaining functions format a single number.
 */
#include "panels/panelformat.h"

#include "base/i18n.h"
#include "base/settingshelpers.h"

#include <cmath>

namespace {
QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}
QString twoDecimals(double v)
{
    return QString::number(v, 'f', 2);
}
} // namespace

QString exposureTimeText(uint64_t us)
{
    int m = 0, s = 0, ms = 0, u = 0;
    splitMicroseconds(us, m, s, ms, u);
    if (m != 0)
        return twoDigits(m) + QLatin1Char('m') + twoDigits(s) + QLatin1Char('s') + twoDecimals(ms) +
               QStringLiteral("ms");
    // Without minutes the seconds are folded into milliseconds: 1500500 splits into 1 s, 500 ms,
    // 500 us and gives "1500.50ms".
    return twoDecimals(s * 1000 + ms + u / 1000.0) + QStringLiteral("ms");
}

QString exposureLimitText(uint64_t us)
{
    int m = 0, s = 0, ms = 0, u = 0;
    splitMicroseconds(us, m, s, ms, u);
    const double fraction = u / 1000.0 + ms;
    const float single = float(fraction);
    // Decimals appear only when microseconds remain: 2000 gives "02ms", 2500 gives "2.50ms". With
    // minutes they are dropped.
    const bool whole = (ms == 0 && u == 0) || std::floor(single) == single;
    if (m != 0)
        return twoDigits(m) + QLatin1Char('m') + twoDigits(s) + QLatin1Char('s') + twoDigits(ms) +
               QStringLiteral("ms");
    if (s != 0)
        return twoDigits(s) + QLatin1Char('s') + (whole ? twoDigits(ms) : twoDecimals(fraction)) +
               QStringLiteral("ms");
    return (whole ? twoDigits(ms) : twoDecimals(fraction)) + QStringLiteral("ms");
}

QString fixedText(double value, int decimals)
{
    return QStringLiteral("%1").arg(value, 2, 'f', decimals, QLatin1Char(' '));
}

QString hundredthsText(int value, int decimals)
{
    return fixedText(value / 100.0, decimals);
}

QString bitsText(int bits)
{
    return i18nFormat("ids_bits", {QString::number(bits)});
}
