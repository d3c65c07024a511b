/*
 * Flattens a text onto one line.
 */
#include "app/core/TextLines.h"

namespace korvel {

QString fnSingleLine(const QString& text) {
    QString line = text;
    // The pair is replaced first, so "a\r\nb" becomes "a b" and not a text with two blanks.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar breakChar : {QChar(u'\r'), QChar(u'\n'), QChar(u'\v')})
        line.replace(breakChar, QLatin1Char(' '));
    return line;
}

} // namespace korvel
