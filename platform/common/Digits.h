#pragma once

#include <QByteArrayView>
#include <QChar>
#include <optional>

namespace korvel {

// Readers of plain decimal numbers written in ASCII digits. They read bytes
// (or a character) where a text conversion would cost too much for code that
// reads a number from every element it passes; signs, spaces and other
// digits than 0 to 9 are never digits here.

// The value of an ASCII digit; -1 for any other character.
long DigitValue(QChar c);

// The number when text is one to maxDigits digits and nothing else; maxDigits
// is at most 18, so that the number fits.
std::optional<long> PlainDigits(QByteArrayView text, qsizetype maxDigits);

// The number the leading digits of text give, 0 when it starts with none; the
// reading stops before a digit that would overflow.
long LeadingDigits(QByteArrayView text);

} // namespace korvel
