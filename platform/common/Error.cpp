/*
 * Builds the program's Error and turns any exception into the text error reports show.
 */
#include "platform/common/Error.h"

namespace korvel {

Error::Error(long number, QString description, QString source)
    : m_number(number), m_description(std::move(description)), m_source(std::move(source)),
      m_what(m_description.toStdString()) {}

QString DescribeError(const std::exception& e) {
    if (auto* err = dynamic_cast<const Error*>(&e)) return err->Description();
    // A foreign exception's text is decoded as local 8-bit bytes.
    return QString::fromLocal8Bit(e.what());
}

} // namespace korvel
