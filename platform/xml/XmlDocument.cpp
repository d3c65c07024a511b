#include "platform/xml/XmlDocument.h"

#include "platform/common/AtomicFile.h"
#include "platform/common/Error.h"
#include "platform/xml/DocumentData.h"
#include "platform/xml/ErrorCollector.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

namespace korvel::xml {
namespace {

constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_BIG_LINES;

// Whitespace between elements yields no nodes: the system's code walks the
// children of containers and expects elements only.
void dropBlankTexts(xmlNodePtr top) {
    std::vector<xmlNodePtr> stack{top};
    while (!stack.empty()) {
        xmlNodePtr node = stack.back();
        stack.pop_back();
        bool hasElementChild = false;
        for (xmlNodePtr c = node->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) hasElementChild = true;
        xmlNodePtr c = node->children;
        while (c) {
            xmlNodePtr next = c->next;
            if (hasElementChild && c->type == XML_TEXT_NODE && xmlIsBlankNode(c)) {
                xmlUnlinkNode(c);
                xmlFreeNode(c);
            } else if (c->type == XML_ELEMENT_NODE) {
                stack.push_back(c);
            }
            c = next;
        }
    }
}

QString lineOf(const QByteArray& bytes, long line, long& lineStart) {
    lineStart = 0;
    if (line <= 0) return {};
    long current = 1;
    qsizetype pos = 0;
    while (current < line) {
        const qsizetype nl = bytes.indexOf('\n', pos);
        if (nl < 0) return {};
        pos = nl + 1;
        ++current;
    }
    qsizetype end = bytes.indexOf('\n', pos);
    if (end < 0) end = bytes.size();
    lineStart = static_cast<long>(pos);
    QByteArray text = bytes.mid(pos, end - pos);
    if (text.endsWith('\r')) text.chop(1);
    return QString::fromUtf8(text);
}

// Parser reasons end with a line break, as the reports that show them expect.
QString asReason(const QString& message) {
    return message.trimmed() + QStringLiteral("\r\n");
}

ParseError errorFrom(const CollectedError& e, const QByteArray& bytes, const QString& url) {
    ParseError pe;
    pe.errorCode = e.code;
    pe.reason = asReason(e.message);
    pe.line = e.line;
    pe.linepos = e.column;
    long lineStart = 0;
    pe.srcText = lineOf(bytes, e.line, lineStart);
    pe.filepos = e.line > 0 ? lineStart + (e.column > 0 ? e.column - 1 : 0) : 0;
    pe.url = url;
    return pe;
}

bool isHttpAddress(const QString& source) {
    return source.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
           source.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

} // namespace

Document Document::New() {
    return Document(std::make_shared<DocumentData>());
}

DocumentData& Document::data() const {
    if (!m_data)
        throw Error(errors::ObjectNotSet,
                    QStringLiteral("Object variable or With block variable not set"),
                    QStringLiteral("DOMDocument"));
    return *m_data;
}

bool Document::validateOnParse() const {
    return data().validateOnParse;
}
void Document::setValidateOnParse(bool on) {
    data().validateOnParse = on;
}
bool Document::async() const {
    return data().async;
}
void Document::setAsync(bool on) {
    data().async = on;
}
void Document::setTransferTimeout(int milliseconds) {
    data().transferTimeoutMs = milliseconds;
}
const ParseError& Document::parseError() const {
    return data().parseError;
}

namespace {

// Parses bytes into d; on failure fills d.parseError and leaves d empty.
bool parseInto(DocumentData& d, const QByteArray& bytes, const QString& url) {
    d.parseError = {};
    ErrorCollector collector;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        d.parseError.errorCode = XML_ERR_NO_MEMORY;
        d.parseError.reason = asReason(QStringLiteral("Out of memory."));
        d.parseError.url = url;
        d.adopt(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
        return false;
    }
    int options = kParseOptions;
    if (d.validateOnParse) options |= XML_PARSE_DTDVALID;
    const QByteArray urlBytes = url.toUtf8();
    xmlDocPtr parsed =
        xmlCtxtReadMemory(ctxt, bytes.constData(), static_cast<int>(bytes.size()),
                          urlBytes.isEmpty() ? nullptr : urlBytes.constData(), nullptr, options);
    const bool hasDtd = parsed && (parsed->intSubset || parsed->extSubset);
    const CollectedError* first = nullptr;
    for (const auto& e : collector.errors()) {
        if (e.level < XML_ERR_ERROR) continue;
        // A document without a type declaration is checked for well-formedness only.
        if (!hasDtd && e.code == XML_DTD_NO_DTD) continue;
        first = &e;
        break;
    }
    const bool failed =
        !parsed || !ctxt->wellFormed || first || (d.validateOnParse && hasDtd && !ctxt->valid);
    xmlFreeParserCtxt(ctxt);
    if (failed) {
        if (first) {
            d.parseError = errorFrom(*first, bytes, url);
        } else {
            d.parseError.errorCode = XML_ERR_DOCUMENT_EMPTY;
            d.parseError.reason = asReason(QStringLiteral("The document could not be parsed."));
            d.parseError.url = url;
        }
        if (parsed) xmlFreeDoc(parsed);
        d.adopt(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
        return false;
    }
    dropBlankTexts(reinterpret_cast<xmlNodePtr>(parsed));
    d.adopt(parsed);
    return true;
}

bool fail(DocumentData& d, long code, const QString& reason, const QString& url) {
    d.adopt(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    d.parseError = {};
    d.parseError.errorCode = code;
    d.parseError.reason = asReason(reason);
    d.parseError.url = url;
    return false;
}

bool fetch(DocumentData& d, const QString& address, QByteArray& body) {
    if (!QCoreApplication::instance())
        return fail(d, XML_IO_NETWORK_ATTEMPT, QStringLiteral("No network access is available."),
                    address);
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(d.transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The load is synchronous for the user: no input reaches the windows meanwhile.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool ok = true;
    if (reply->error() != QNetworkReply::NoError) {
        ok = fail(d, -static_cast<long>(reply->error()), reply->errorString(), address);
    } else if (status >= 400) {
        ok = fail(d, -status,
                  QStringLiteral("The server answered %1 %2.")
                      .arg(status)
                      .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()),
                  address);
    } else {
        body = reply->readAll();
    }
    delete reply;
    return ok;
}

} // namespace

bool Document::load(const QString& source) {
    DocumentData& d = data();
    QByteArray bytes;
    if (isHttpAddress(source)) {
        if (!fetch(d, source, bytes)) return false;
        return parseInto(d, bytes, source);
    }
    QString path = source;
    if (source.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        path = QUrl(source).toLocalFile();
    QFile file(path);
    if (!file.exists())
        return fail(d, XML_IO_ENOENT, QStringLiteral("The system cannot find the file specified."),
                    source);
    if (!file.open(QIODevice::ReadOnly))
        return fail(d, XML_IO_EACCES,
                    QStringLiteral("The file cannot be read: ") + file.errorString(), source);
    bytes = file.readAll();
    return parseInto(d, bytes, source);
}

bool Document::loadXML(const QString& text) {
    QByteArray bytes = text.toUtf8();
    // The text is already decoded: an encoding named in its declaration no longer applies.
    if (bytes.startsWith("<?xml")) {
        const qsizetype end = bytes.indexOf("?>");
        const qsizetype enc = bytes.indexOf("encoding", 0);
        if (end > 0 && enc > 0 && enc < end) {
            QByteArray decl = bytes.left(end);
            decl.truncate(enc);
            bytes = decl + bytes.mid(end);
        }
    }
    return parseInto(data(), bytes, {});
}

void Document::save(const QString& path) const {
    DocumentData& d = data();
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(d.doc, &buffer, &size, "UTF-8", 1);
    if (!buffer)
        throw Error(75, QStringLiteral("The document could not be written."),
                    QStringLiteral("DOMDocument.save"));
    const QByteArray bytes(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);
    WriteFileAtomically(path, bytes);
}

QString Document::xml() const {
    DocumentData& d = data();
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(d.doc, &buffer, &size, "UTF-8");
    QString result = QString::fromUtf8(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);
    return result;
}

Node Document::asNode() const {
    return Node(m_data, reinterpret_cast<xmlNodePtr>(data().doc));
}

Node Document::documentElement() const {
    xmlNodePtr root = xmlDocGetRootElement(data().doc);
    return root ? Node(m_data, root) : Node();
}

Node Document::nodeFromID(const QString& id) const {
    xmlNodePtr found = data().lookupID(toXml(id));
    return found ? Node(m_data, found) : Node();
}

namespace {
void requireName(const QString& name) {
    const std::string n = toXml(name);
    if (n.empty() || xmlValidateQName(reinterpret_cast<const xmlChar*>(n.c_str()), 0) != 0)
        throw Error(errors::InvalidProcedureCall,
                    QStringLiteral("This name may not contain the '%1' character.").arg(name),
                    QStringLiteral("DOMDocument"));
}
} // namespace

Node Document::createElement(const QString& tagName) {
    requireName(tagName);
    DocumentData& d = data();
    xmlNodePtr node = xmlNewDocNode(
        d.doc, nullptr, reinterpret_cast<const xmlChar*>(toXml(tagName).c_str()), nullptr);
    d.keepDetached(node);
    return Node(m_data, node);
}

Node Document::createAttribute(const QString& name) {
    requireName(name);
    DocumentData& d = data();
    xmlAttrPtr attr =
        xmlNewDocProp(d.doc, reinterpret_cast<const xmlChar*>(toXml(name).c_str()), nullptr);
    auto* node = reinterpret_cast<xmlNodePtr>(attr);
    d.keepDetached(node);
    return Node(m_data, node);
}

Node Document::createTextNode(const QString& text) {
    DocumentData& d = data();
    xmlNodePtr node = xmlNewDocText(d.doc, reinterpret_cast<const xmlChar*>(toXml(text).c_str()));
    d.keepDetached(node);
    return Node(m_data, node);
}

Node Document::createNode(long type, const QString& name, const QString& namespaceURI) {
    DocumentData& d = data();
    const std::string n = toXml(name);
    const auto* xn = reinterpret_cast<const xmlChar*>(n.c_str());
    xmlNodePtr node = nullptr;
    switch (type) {
    case NODE_ELEMENT: {
        Node e = createElement(name);
        if (!namespaceURI.isEmpty()) {
            const qsizetype colon = name.indexOf(QLatin1Char(':'));
            const std::string prefix = colon > 0 ? toXml(name.left(colon)) : std::string();
            const std::string uri = toXml(namespaceURI);
            xmlNsPtr ns = xmlNewNs(
                e.raw(), reinterpret_cast<const xmlChar*>(uri.c_str()),
                prefix.empty() ? nullptr : reinterpret_cast<const xmlChar*>(prefix.c_str()));
            xmlSetNs(e.raw(), ns);
            if (colon > 0)
                xmlNodeSetName(
                    e.raw(), reinterpret_cast<const xmlChar*>(toXml(name.mid(colon + 1)).c_str()));
        }
        return e;
    }
    case NODE_ATTRIBUTE:
        return createAttribute(name);
    case NODE_TEXT:
        return createTextNode({});
    case NODE_CDATA_SECTION:
        node = xmlNewCDataBlock(d.doc, nullptr, 0);
        break;
    case NODE_COMMENT:
        node = xmlNewDocComment(d.doc, reinterpret_cast<const xmlChar*>(""));
        break;
    case NODE_PROCESSING_INSTRUCTION:
        requireName(name);
        node = xmlNewDocPI(d.doc, xn, nullptr);
        break;
    default:
        throw Error(errors::InvalidProcedureCall,
                    QStringLiteral("This node type cannot be created."),
                    QStringLiteral("DOMDocument.createNode"));
    }
    d.keepDetached(node);
    return Node(m_data, node);
}

} // namespace korvel::xml
