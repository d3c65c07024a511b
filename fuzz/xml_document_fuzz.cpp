// Any bytes as an XML document file, loaded with and without validation.
#include "FuzzEnvironment.h"

#include "platform/xml/XmlDocument.h"

#include <QStringList>

using namespace korvel;

namespace {

// Reads every node the way the windows do, so that a document that loads but
// holds something the layer cannot represent shows up here.
void walk(const xml::Document& doc) {
    const xml::NodeList all = doc.selectNodes(QStringLiteral("//*"));
    for (const xml::Node& element : all) {
        (void)element.nodeName();
        (void)element.text();
        const QString id = element.attributeText(QStringLiteral("ID"));
        if (!id.isEmpty()) (void)doc.nodeFromID(id);
        for (const xml::Node& child : element.childNodes())
            (void)child.nodeType();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& env = fuzz::FuzzEnvironment::Get();
    const QString file = env.writeFile(QStringLiteral("input.xml"), data, size);

    for (const bool validate : {false, true}) {
        xml::Document doc = xml::Document::New();
        doc.setValidateOnParse(validate);
        if (!doc.load(file)) {
            const xml::ParseError& error = doc.parseError();
            if (error.errorCode == 0) fuzz::Fail("a failed load without an error code");
            continue;
        }
        walk(doc);
        // What the layer writes of a document it accepted must load again.
        const QString written = doc.xml();
        xml::Document again = xml::Document::New();
        again.setValidateOnParse(false);
        if (!again.loadXML(written))
            fuzz::Fail("the written document does not load", again.parseError().reason);
    }
    return 0;
}
