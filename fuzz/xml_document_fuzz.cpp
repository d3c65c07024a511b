// Any bytes as an XML document file, loaded with and without validation, and
// checked as a save checks the bytes it is about to write.
#include "FuzzEnvironment.h"

#include "platform/xml/XmlDocument.h"

#include <QStringList>
#include <libxml/tree.h>
#include <vector>

using namespace korvel;

namespace {

// Reads every node the way the windows do, so that a document that loads but
// holds something the layer cannot represent shows up here.
void walk(const xml::Document& doc) {
    std::vector<xml::Node> pending{doc.asNode()};
    while (!pending.empty()) {
        const xml::Node node = pending.back();
        pending.pop_back();
        (void)node.nodeName();
        if (node.nodeType() != xml::NODE_ELEMENT && node.nodeType() != xml::NODE_DOCUMENT) {
            (void)node.text();
            continue;
        }
        if (node.nodeType() == xml::NODE_ELEMENT) {
            // Whatever an attribute's value finds by ID is an element that
            // carries that value.
            for (const xml::Node& attribute : node.attributes()) {
                const QString value = attribute.text();
                const xml::Node found = doc.nodeFromID(value);
                if (found.isNull()) continue;
                bool carries = false;
                for (const xml::Node& a : found.attributes())
                    carries = carries || a.text() == value;
                if (!carries) fuzz::Fail("nodeFromID finds an element without the ID", value);
            }
        }
        for (const xml::Node& child : node.childNodes())
            pending.push_back(child);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& env = fuzz::FuzzEnvironment::Get();
    const QString file = env.writeFile(QStringLiteral("input.xml"), data, size);

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const bool validate : {false, true}) {
        xml::Document doc = xml::Document::New();
        doc.setValidateOnParse(validate);
        const bool loads = doc.load(file);
        // The check before a save reads the bytes without building them: it
        // must answer as the load does.
        xml::Document checked = xml::Document::New();
        checked.setValidateOnParse(validate);
        if (checked.wouldLoadBytesOfFile(bytes, file) != loads)
            fuzz::Fail("the check before a save and the load disagree",
                       loads ? QStringLiteral("the check refuses") : doc.parseError().reason);
        if (!loads) {
            const xml::ParseError& error = doc.parseError();
            if (error.errorCode == 0) fuzz::Fail("a failed load without an error code");
            continue;
        }
        walk(doc);
        // Save writes what libxml2's own dump in UTF-8 writes.
        xmlChar* dumped = nullptr;
        int dumpedSize = 0;
        xmlDocDumpFormatMemoryEnc(reinterpret_cast<xmlDocPtr>(doc.asNode().raw()), &dumped,
                                  &dumpedSize, "UTF-8", 1);
        const QByteArray expected(reinterpret_cast<const char*>(dumped), dumped ? dumpedSize : 0);
        xmlFree(dumped);
        if (doc.saveBytes() != expected) fuzz::Fail("save writes other bytes than libxml2's dump");
        // What the layer writes of a document it accepted must load again.
        const QString written = doc.xml();
        xml::Document again = xml::Document::New();
        again.setValidateOnParse(false);
        if (!again.loadXML(written))
            fuzz::Fail("the written document does not load", again.parseError().reason);
    }
    return 0;
}
