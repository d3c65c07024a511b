#pragma once

#include <QString>
#include <QStringView>

namespace korvel {

// The text without the characters an XML 1.0 document cannot hold: control
// characters other than tab, line feed and carriage return, U+FFFE, U+FFFF
// and surrogates that are not one half of a pair. Every text a window writes
// into a document passes here, so that a saved document always loads again.
QString XmlCharactersOnly(const QString& text);

// The first count characters of the text as a reader counts them: a
// character outside the basic plane (a surrogate pair), a letter with its
// combining marks and a carriage return with its line feed are one each, so
// a text cut here never ends in half a character. The whole text when it
// holds no more than count.
QStringView LeadingCharacters(QStringView text, qsizetype count);

} // namespace korvel
