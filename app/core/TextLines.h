#pragma once

#include <QString>

namespace korvel {

// A text that must stay on one line (the header and the footer, which the
// page header, the page footer and the closing line show as one line each):
// every line break in it, a carriage return and line feed pair, either alone
// or the vertical tab a word processor puts on the clipboard, becomes one
// blank.
QString fnSingleLine(const QString& text);

} // namespace korvel
