#pragma once

#include "platform/xml/XmlDocument.h"

#include <QString>

namespace korvel {

// The parser's report of a failed load, as one text.
QString ParseErrorReport(const xml::ParseError& error);
// A new document with validation on and asynchronous loading off.
xml::Document NewValidatingDocument();
// True when the node is absent.
bool fnIsNodeNothing(const xml::Node& node);

} // namespace korvel
