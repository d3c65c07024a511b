#pragma once

#include "platform/word/Package.h"
#include "platform/word/Styles.h"

#include <QString>

namespace korvel::word {

// A document opened from a package: its style sheet with the list templates
// of its numbering. After Close the document can no longer be used.
class Document {
public:
    // Reads the package's main part relationships, style sheet and numbering.
    // Raises an Error when the package has no style sheet or a part cannot
    // be read.
    explicit Document(Package package);

    const word::Styles& Styles() const;
    void Close();
    bool isClosed() const { return m_closed; }

    const QString& FullName() const { return m_package.path(); }
    const Package& package() const { return m_package; }

private:
    void requireOpen() const;

    Package m_package;
    word::Styles m_styles;
    bool m_closed = false;
};

} // namespace korvel::word
