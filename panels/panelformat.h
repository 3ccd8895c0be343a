#pragma once

#include <QString>

#include <cstdint>

// Value texts shared by the panels. Pure functions, no widgets.

// "%.2dm%.2ds%.2fms" when there are minutes (microseconds not shown), else "%.2fms":
// 90250000 -> "01m30s250.00ms", 10500 -> "10.50ms".
QString exposureTimeText(uint64_t microseconds);
// The limit text of the exposure-time dialog: 100 -> "0.10ms", 10000 -> "10ms",
// 5000000 -> "05s00ms", 1500500 -> "01s500.50ms", 125000000 -> "02m05s00ms".
QString exposureLimitText(uint64_t microseconds);
// value / 100 in fixed notation, at least two characters wide (blank-padded).
QString hundredthsText(int value, int decimals);
// value in fixed notation with the given decimals, at least two characters wide.
QString fixedText(double value, int decimals);
// The "ids_bits" text with its integer placeholder filled; nothing else of the
// translation is interpreted.
QString bitsText(int bits);
