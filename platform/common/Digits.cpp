/*
 * Reads ASCII decimal digits straight from bytes: one character, a whole field of bounded length,
 * or the digits at the start of a text.
 */
#include "platform/common/Digits.h"

#include <limits>

namespace korvel {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

long DigitValue(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9' ? u - u'0' : -1;
}

std::optional<long> PlainDigits(QByteArrayView text, qsizetype maxDigits) {
    if (text.isEmpty() || text.size() > maxDigits) return std::nullopt;
    long value = 0;
    for (const char c : text) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

long LeadingDigits(QByteArrayView text) {
    long value = 0;
    for (const char c : text) {
        if (!isDigit(c)) break;
        // Stops once value*10+9 could pass the long maximum, even when the actual next digit would
        // still fit.
        if (value > (std::numeric_limits<long>::max() - 9) / 10) break;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace korvel
