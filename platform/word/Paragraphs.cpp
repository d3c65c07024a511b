/*
 * Looks up one body paragraph by its one-based number.
 */
#include "platform/word/Paragraphs.h"

#include "platform/common/Error.h"
#include "platform/word/WordErrors.h"

namespace korvel::word {

word::Paragraph Paragraphs::Item(long index) const {
    // The one-based index becomes the zero-based position that Paragraph stores. Last goes through
    // this check too, so on an empty body it raises an Error.
    if (index < 1 || index > Count())
        throw Error(errors::MemberNotFound,
                    QStringLiteral("The requested member of the collection does not exist."),
                    QStringLiteral("Paragraphs"));
    return word::Paragraph(m_content, index - 1);
}

} // namespace korvel::word
