/*
 * Tracks created documents by weak reference only, so callers own them; Count and Open skip
 * documents already destroyed or closed.
 */
#include "platform/word/Documents.h"

namespace korvel::word {

std::shared_ptr<Document> Documents::Add(const QString& templatePath, bool newTemplate) {
    // Package::Open raises before anything is stored, so a failed Add leaves the list unchanged.
    auto doc = std::make_shared<Document>(Package::Open(templatePath), newTemplate);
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

namespace korvel::word {

std::vector<std::shared_ptr<Document>> Documents::Open() const {
    std::vector<std::shared_ptr<Document>> open;
    for (const auto& d : m_documents)
        if (auto doc = d.lock(); doc && !doc->isClosed()) open.push_back(std::move(doc));
    return open;
}

} // namespace korvel::word
