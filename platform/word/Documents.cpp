#include "platform/word/Documents.h"

namespace korvel::word {

std::shared_ptr<Document> Documents::Add(const QString& templatePath, bool newTemplate) {
    // Whether the new document is a template only matters once it is saved.
    (void)newTemplate;
    auto doc = std::make_shared<Document>(Package::Open(templatePath));
    m_documents.push_back(doc);
    return doc;
}

long Documents::Count() const {
    long n = 0;
    for (const auto& d : m_documents)
        if (auto doc = d.lock(); doc && !doc->isClosed()) ++n;
    return n;
}

} // namespace korvel::word
