/*
 * Turns version text into a number by reading its leading decimal, and writes a number back as the
 * shortest plain decimal.
 */
#include "updater/VersionValue.h"

#include <QLocale>

namespace korvel::nimbrel {

double VersionValue(const QString& text) {
    QString number;
    bool point = false;
    bool digits = false;
    // Blanks are skipped anywhere, so "1 2" reads 12. A sign counts only before anything else, and
    // a second point stops the scan, so "2.1.3" gives "2.1".
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            continue;
        if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && number.isEmpty()) {
            number += c;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            number += c;
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or point, such as "-" or ".", has no digits and counts 0.
    if (!digits) return 0.0;
    bool ok = false;
    // The C locale keeps '.' as the decimal point whatever the user's locale is.
    const double value = QLocale::c().toDouble(number, &ok);
    return ok ? value : 0.0;
}

QString VersionDisplay(double value) {
    // Fifteen significant digits drop the noise of binary fractions; beyond
    // them a whole number is written out rather than with an exponent.
    if (value == 0.0) return QStringLiteral("0");
    if (qAbs(value) >= 1e15) return QString::number(value, 'f', 0);
    QString text = QString::number(value, 'g', 15);
    // 'g' switches to an exponent for small values. For example, 0.00001 is written with 15
    // decimals, "0.000010000000000", and trimmed to "0.00001".
    if (text.contains(QLatin1Char('e'))) {
        text = QString::number(value, 'f', 15);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text;
}

} // namespace korvel::nimbrel
