#include "platform/xml/XmlLibrary.h"

#include "platform/xml/ErrorCollector.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cstring>

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

namespace korvel::xml {
namespace {

thread_local ErrorCollector* t_collector = nullptr;
// Canonical folder whose DTD files the current parse may read; empty: none.
thread_local QString t_dtdFolder;
thread_local EntityBudget* t_budget = nullptr;
xmlExternalEntityLoader g_defaultLoader = nullptr;

void dropGenericError(void*, const char*, ...) {}

void structuredError(void*, xmlErrorPtr error) {
    if (!error || !t_collector) return;
    CollectedError e;
    e.code = error->code;
    e.level = error->level;
    e.line = error->line;
    e.column = error->int2;
    e.message = QString::fromUtf8(error->message ? error->message : "").trimmed();
    t_collector->add(std::move(e));
}

// The canonical path of a DTD file that the current parse may read: a regular
// file in the allowed folder or below it, reached by a local path or file
// address. Empty for everything else.
QString allowedDtdFile(const char* url, xmlParserCtxtPtr ctxt) {
    // Only the document type declaration's subsets: a general entity is parsed
    // outside them and stays refused.
    if (t_dtdFolder.isEmpty() || !url || !ctxt || ctxt->inSubset == 0) return {};
    QString path = QString::fromUtf8(url);
    if (path.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QUrl address(path);
        if (!address.isLocalFile()) return {};
        path = address.toLocalFile();
    } else if (path.contains(QStringLiteral("://"))) {
        return {};
    }
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.isFile()) return {};
    const QString canonical = info.canonicalFilePath();
    if (!canonical.startsWith(t_dtdFolder + QLatin1Char('/'))) return {};
    return canonical;
}

// No document may make the parser read another file or address: external
// entities and external DTD subsets are refused, and the refusal fails the
// load. The one exception is the document's own DTD next to it.
xmlParserInputPtr refuseExternalEntity(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
    const QString allowed = allowedDtdFile(url, ctxt);
    if (!allowed.isEmpty() && g_defaultLoader) {
        const QByteArray local = QFile::encodeName(allowed);
        return g_defaultLoader(local.constData(), id, ctxt);
    }
    if (t_collector) {
        CollectedError e;
        e.code = XML_IO_LOAD_ERROR;
        e.level = XML_ERR_FATAL;
        if (ctxt && ctxt->input) {
            e.line = ctxt->input->line;
            e.column = ctxt->input->col;
        }
        e.message = QStringLiteral(
                        "The document refers to the external entity \"%1\", which is not loaded.")
                        .arg(QString::fromUtf8(url ? url : ""));
        t_collector->add(std::move(e));
    }
    if (ctxt) {
        ctxt->wellFormed = 0;
        ctxt->valid = 0;
    }
    return nullptr;
}

// Entity lookups of a budgeted parse: the budget sees every reference of the
// document's content before its entity is expanded. Those inside an entity's
// own text (depth above 0) are part of its expanded length; lookups inside the
// document type declaration are the parser's own checks of new declarations.
xmlEntityPtr budgetedGetEntity(void* ctx, const xmlChar* name) {
    xmlEntityPtr entity = xmlSAX2GetEntity(ctx, name);
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (!entity || !t_budget || !ctxt || ctxt->depth > 0 || ctxt->inSubset != 0) return entity;
    return t_budget->spend(ctxt, entity) ? entity : nullptr;
}

qint64 saturatingAdd(qint64 a, qint64 b) {
    constexpr qint64 cap = EntityBudget::kMaxSubstitutedText + 1;
    return std::min(cap, a + b);
}

} // namespace

EntityBudget::EntityBudget(_xmlParserCtxt* ctxt) : m_previous(t_budget) {
    // The handler belongs to the context (and the sub-contexts that parse its
    // entities): it goes with the context, which may be freed before the budget.
    if (ctxt && ctxt->sax) ctxt->sax->getEntity = budgetedGetEntity;
    t_budget = this;
}

EntityBudget::~EntityBudget() {
    t_budget = m_previous;
}

qint64 EntityBudget::expandedLength(_xmlParserCtxt* ctxt, _xmlEntity* entity, int nesting) {
    if (!entity) return 0;
    if (entity->etype == XML_INTERNAL_PREDEFINED_ENTITY) return 1;
    // External entities are refused by the loader; parameter entities never
    // stand in content.
    if (entity->etype != XML_INTERNAL_GENERAL_ENTITY || !entity->content) return 0;
    if (const auto known = m_lengths.constFind(entity); known != m_lengths.constEnd())
        return std::max<qint64>(0, *known); // a loop: the parser reports it
    // Deeper than the parser itself follows: it fails the load on its own.
    if (nesting > 40) return 0;
    m_lengths.insert(entity, -1);
    qint64 length = 0;
    const auto* text = reinterpret_cast<const char*>(entity->content);
    for (const char* c = text; *c && length <= kMaxSubstitutedText;) {
        const char* end = *c == '&' ? std::strchr(c, ';') : nullptr;
        if (!end) {
            length = saturatingAdd(length, 1);
            ++c;
            continue;
        }
        if (c[1] == '#') {
            length = saturatingAdd(length, 1);
        } else {
            const QByteArray referenced(c + 1, end - c - 1);
            xmlEntityPtr inner = xmlGetDocEntity(
                ctxt->myDoc, reinterpret_cast<const xmlChar*>(referenced.constData()));
            if (!inner)
                inner = xmlGetPredefinedEntity(
                    reinterpret_cast<const xmlChar*>(referenced.constData()));
            length = saturatingAdd(length, expandedLength(ctxt, inner, nesting + 1));
        }
        c = end + 1;
    }
    m_lengths.insert(entity, length);
    return length;
}

bool EntityBudget::spend(_xmlParserCtxt* ctxt, _xmlEntity* entity) {
    if (exceeded()) return false;
    m_used = saturatingAdd(m_used, expandedLength(ctxt, entity, 0));
    if (!exceeded()) return true;
    m_reason = QStringLiteral("The document's entities stand for more than %1 characters of "
                              "text; the reference to \"%2\" is not expanded.")
                   .arg(kMaxSubstitutedText)
                   .arg(QString::fromUtf8(reinterpret_cast<const char*>(entity->name)));
    m_line = ctxt->input ? ctxt->input->line : 0;
    if (ErrorCollector* collector = ErrorCollector::current()) {
        CollectedError e;
        // The code libxml2 gives its own amplification guard's stop.
        e.code = XML_ERR_ENTITY_LOOP;
        e.level = XML_ERR_FATAL;
        e.line = m_line;
        e.column = ctxt->input ? ctxt->input->col : 0;
        e.message = m_reason;
        collector->add(std::move(e));
    }
    ctxt->wellFormed = 0;
    ctxt->valid = 0;
    xmlStopParser(ctxt);
    return false;
}

ErrorCollector::ErrorCollector() : m_previous(t_collector) {
    EnsureLibraryInitialised();
    t_collector = this;
}

ErrorCollector::~ErrorCollector() {
    t_collector = m_previous;
}

ErrorCollector* ErrorCollector::current() {
    return t_collector;
}

void EnsureLibraryInitialised() {
    static const bool initialised = [] {
        xmlInitParser();
        xmlLineNumbersDefault(1);
        g_defaultLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(refuseExternalEntity);
        return true;
    }();
    (void)initialised;
    // The handlers are per thread in libxml2; setting them again is cheap.
    xmlSetGenericErrorFunc(nullptr, dropGenericError);
    xmlSetStructuredErrorFunc(nullptr, structuredError);
}

LocalDtdScope::LocalDtdScope(const QString& folder) : m_previous(t_dtdFolder) {
    const QFileInfo info(folder);
    t_dtdFolder = folder.isEmpty() || !info.isDir() ? QString() : info.canonicalFilePath();
}

LocalDtdScope::~LocalDtdScope() {
    t_dtdFolder = m_previous;
}

} // namespace korvel::xml
