#pragma once

#include <QString>

namespace korvel {

// The text without the characters an XML 1.0 document cannot hold: control
// characters other than tab, line feed and carriage return, U+FFFE, U+FFFF
// and surrogates that are not one half of a pair. Every text a window writes
// into a document passes here, so that a saved document always loads again.
QString XmlCharactersOnly(const QString& text);

} // namespace korvel
