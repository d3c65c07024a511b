#pragma once

#include <QString>

namespace korvel::nimbrel {

// The numeric value of a manifest Version: the decimal number at the start
// of the text, blanks skipped, 0 when the text starts with no number. So
// "1.10" counts 1.1 and "2.1.3" counts 2.1.
double VersionValue(const QString& text);

// A version value as the grid shows it: a plain decimal number in its
// shortest form ("2.5" for 2.50, "3" for 3.0).
QString VersionDisplay(double value);

} // namespace korvel::nimbrel
