#pragma once

#include "platform/xml/XmlDocument.h"

#include <libxml/tree.h>

#include <memory>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace korvel::xml {

// The shared state behind Document and Node: the libxml2 tree, the index of ID
// attributes, and the nodes that are not (or no longer) part of the tree.
//
// libxml2 keeps an ID table of its own, but not for every change the program
// makes (a copied element whose ID is changed before it is inserted, for one),
// so lookups go through this index, which is kept right on every insert,
// remove and attribute change of a node in the tree.
class DocumentData {
public:
    DocumentData();
    ~DocumentData();
    DocumentData(const DocumentData&) = delete;
    DocumentData& operator=(const DocumentData&) = delete;

    xmlDocPtr doc = nullptr;
    bool validateOnParse = true;
    bool async = true;
    int transferTimeoutMs = 30000;
    ParseError parseError;
    // The length of the last save's text: the next one takes room for as much.
    qsizetype lastSaveSize = 0;

    // Replaces the tree (after a load); frees the old one and everything detached.
    void adopt(xmlDocPtr newDoc);

    // Nodes that have no parent: created, cloned or removed. They are freed with
    // the document, so handles to them stay valid as long as it lives.
    void keepDetached(xmlNodePtr node);

    bool isInTree(xmlNodePtr node) const;
    void indexSubtree(xmlNodePtr node);
    void unindexSubtree(xmlNodePtr node);
    // An attribute of an element in the tree changed from oldValue.
    void attributeChanged(xmlAttrPtr attr, const std::string* oldValue);
    // Of several elements with the ID, the first in document order.
    xmlNodePtr lookupID(const std::string& id) const;

private:
    void rebuildIndex();
    void freeDetached();
    void indexElement(xmlNodePtr element);
    void unindexElement(xmlNodePtr element);
    void addID(const std::string& id, xmlNodePtr element);
    void removeID(const std::string& id, xmlNodePtr element);

    struct Retired {
        xmlDocPtr doc;
        std::vector<xmlNodePtr> detached;
    };

    // The elements in the tree that hold one ID value: nearly always a single
    // one, which is kept without an allocation of its own; the others, held
    // for a while only, in a list of their own.
    struct Holders {
        xmlNodePtr first = nullptr;
        std::unique_ptr<std::vector<xmlNodePtr>> more;
    };
    // Every element in the tree under each ID value: a copy may carry its
    // original's ID for a while, and either may be removed first. Its entries
    // come from blocks of their own: one per element would be as many small
    // allocations as the document has elements, each to free again. A block
    // holds at most kIdsPerBlock entries, so that the last one taken stands
    // empty by no more than that.
    static constexpr std::size_t kIdsPerBlock = 2048;
    std::pmr::unsynchronized_pool_resource m_idMemory{std::pmr::pool_options{kIdsPerBlock, 0}};
    std::pmr::unordered_map<std::string, Holders> m_ids{&m_idMemory};
    std::vector<xmlNodePtr> m_detached;
    std::vector<Retired> m_retired;
};

// Helpers shared by the two halves of the layer.
QString fromXml(const xmlChar* text);
std::string toXml(const QString& text);
QString nodeContent(xmlNodePtr node);

} // namespace korvel::xml
