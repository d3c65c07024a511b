#pragma once

#include "platform/word/Document.h"

#include <memory>
#include <vector>

namespace korvel::word {

// The documents an application has open.
class Documents {
public:
    // A new document based on the template package at templatePath; with
    // newTemplate the new document is itself a template. Raises an Error when
    // the template is missing or cannot be read.
    std::shared_ptr<Document> Add(const QString& templatePath, bool newTemplate = false);
    // Documents not yet closed.
    long Count() const;
    // The documents not yet closed, in the order they were added.
    std::vector<std::shared_ptr<Document>> Open() const;

private:
    std::vector<std::weak_ptr<Document>> m_documents;
};

} // namespace korvel::word
