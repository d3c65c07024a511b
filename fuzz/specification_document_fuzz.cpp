// Any bytes as a specification document: loaded as the editor loads it, built
// into the paragraph model, numbered under every sample master format,
// included and excluded.
#include "FuzzEnvironment.h"

#include "app/core/Inclusion.h"
#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/core/Numbering.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "app/core/XmlLoading.h"

#include <QDir>
#include <QSet>
#include <QStringList>
#include <vector>

using namespace korvel;

namespace {

const QString kRoot = QStringLiteral("P0");

struct FormatSet {
    std::shared_ptr<KorvelMasterFormats> formats;
    QStringList names;
};

// The master formats of every sample locale, read once.
const std::vector<FormatSet>& sampleFormats() {
    static const std::vector<FormatSet> sets = [] {
        std::vector<FormatSet> result;
        const QDir locales(fuzz::FuzzEnvironment::SampleProgramFolder() +
                           QStringLiteral("/Locales"));
        for (const QString& locale : locales.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            sLocalePath = locales.filePath(locale);
            FormatSet set{std::make_shared<KorvelMasterFormats>(), {}};
            if (!set.formats->InitializeFormats())
                fuzz::Fail("a sample master template fails", locale);
            set.formats->GetStyleFormatListByName(set.names);
            result.push_back(std::move(set));
        }
        if (result.empty()) fuzz::Fail("no sample locale found");
        return result;
    }();
    return sets;
}

void newRoot() {
    for (const QString& key : colParagraphs().Keys())
        colParagraphs().Remove(key);
    auto root = std::make_shared<Paragraph>();
    root->setID(kRoot);
    root->setLevel(QStringLiteral("0"));
    root->setSelected(QStringLiteral("1"));
    root->setParentID(kRoot);
    oRootParagraph = root;
    colParagraphs().Add(kRoot, root);
}

// Every paragraph hangs below the root exactly once, and every child names
// its parent back.
void checkOutline() {
    QSet<QString> seen{kRoot};
    std::vector<QString> stack{kRoot};
    while (!stack.empty()) {
        const QString id = stack.back();
        stack.pop_back();
        const auto& parent = colParagraphs().Item(id);
        for (const QString& child : parent->Children().Keys()) {
            if (!colParagraphs().Exists(child)) fuzz::Fail("a child missing from the map", child);
            if (colParagraphs().Item(child)->parentID() != id)
                fuzz::Fail("a child names another parent", child);
            if (seen.contains(child)) fuzz::Fail("a paragraph hangs twice in the outline", child);
            seen.insert(child);
            stack.push_back(child);
        }
    }
    if (static_cast<long>(seen.size()) != colParagraphs().Count())
        fuzz::Fail("the map holds paragraphs outside the outline");
}

// The numbers of every paragraph, failures marked, in the map's order.
QStringList allNumbers() {
    QStringList numbers;
    for (const QString& id : colParagraphs().Keys()) {
        try {
            numbers << fnGetParagraphNumber(*colParagraphs().Item(id));
        } catch (const std::exception&) {
            numbers << QStringLiteral("<failed>");
        }
    }
    return numbers;
}

// The inclusion the model holds is the inclusion the document holds. The
// build takes the body's elements from the first paragraph on, and an ID it
// has taken once stops it: the model's paragraph of an ID is the first element
// that carries it. An element without ID never reaches the model (a document
// without a type declaration may have such).
void checkInclusion() {
    const xml::Node first =
        xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentBody/Paragraph"));
    QSet<QString> seen;
    for (xml::Node element = first; !element.isNull(); element = element.nextSibling()) {
        if (element.nodeType() != xml::NODE_ELEMENT) continue;
        const auto id = element.getAttribute(QStringLiteral("ID"));
        if (!id || *id == kRoot || seen.contains(*id)) continue;
        seen.insert(*id);
        if (!colParagraphs().Exists(*id)) continue;
        if (colParagraphs().Item(*id)->Selected() !=
            element.getAttribute(QStringLiteral("Selected")).value_or(QString()))
            fuzz::Fail("model and document disagree on inclusion", *id);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& env = fuzz::FuzzEnvironment::Get();
    const auto& formatSets = sampleFormats();
    const QString file = env.writeFile(QStringLiteral("document.xml"), data, size);

    newRoot();
    if (!fnLoadXMLDocument(file)) return 0;
    xml::Node first =
        xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentBody/Paragraph"));
    try {
        oRootParagraph->AddChildren(first);
    } catch (const std::exception&) {
        // The editor shows what was built before the failure; so do we.
    }
    checkOutline();
    checkInclusion();

    const std::vector<QString> ids = colParagraphs().Keys();
    for (std::size_t round = 0; round < 3; ++round) {
        for (const auto& set : formatSets) {
            oMasterFormats = set.formats;
            for (const QString& name : set.names) {
                oMasterFormats->setSelectedFormat(name);
                const QStringList fresh = allNumbers();
                QStringList cached;
                {
                    ParagraphNumberingCache cache;
                    cached = allNumbers();
                }
                if (fresh != cached) fuzz::Fail("cached numbers differ from a fresh count", name);
            }
        }
        // The input's own bytes choose which paragraphs to toggle.
        if (ids.size() <= 1) break;
        const std::size_t pick = size > round ? data[size - 1 - round] : round;
        ToggleParagraphSelection(ids.at(1 + pick % (ids.size() - 1)));
        checkInclusion();
    }
    oMasterFormats.reset();
    return 0;
}
