#include "platform/xml/XmlLibrary.h"

#include "platform/xml/ErrorCollector.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

namespace korvel::xml {
namespace {

thread_local ErrorCollector* t_collector = nullptr;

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

// No document may make the parser read another file or address: external
// entities and external DTD subsets are refused, and the refusal fails the load.
xmlParserInputPtr refuseExternalEntity(const char* url, const char*, xmlParserCtxtPtr ctxt) {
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
        xmlSetExternalEntityLoader(refuseExternalEntity);
        return true;
    }();
    (void)initialised;
    // The handlers are per thread in libxml2; setting them again is cheap.
    xmlSetGenericErrorFunc(nullptr, dropGenericError);
    xmlSetStructuredErrorFunc(nullptr, structuredError);
}

} // namespace korvel::xml
