#include "platform/xml/XmlLibrary.h"

#include "platform/xml/ErrorCollector.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

namespace korvel::xml {
namespace {

thread_local ErrorCollector* t_collector = nullptr;
// Canonical folder whose DTD files the current parse may read; empty: none.
thread_local QString t_dtdFolder;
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

} // namespace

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
