// Building the paragraph model from a long document and numbering every
// paragraph, as the editor does when it loads and renumbers.
#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/core/Numbering.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "platform/common/AppPath.h"
#include "platform/dialogs/MsgBox.h"

#include "SpecificationDoctype.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace korvel;

// n paragraphs: a repeating outline of levels 1, 2, 3, 3, 2, 1 ... or all level 1.
QString document(int n, bool flat) {
    // The seven-entry pattern repeats by index modulo 7, so the ninth paragraph (i = 8) takes
    // pattern[1] and gets level 2. When flat is set, every paragraph is level 1 instead. IDs start
    // at P1 because i + 1 is used.
    static const int pattern[] = {1, 2, 3, 3, 2, 3, 4};
    QString body;
    for (int i = 0; i < n; ++i)
        body += QStringLiteral("<Paragraph ID=\"P%1\" Level=\"%2\" Selected=\"1\"><Text>Text "
                               "%1</Text></Paragraph>")
                    .arg(i + 1)
                    .arg(flat ? 1 : pattern[i % 7]);
    // The paragraphs sit under DocumentBody inside KorvelDocument, next to an empty
    // DocumentProperties, which is the path buildModel selects from.
    return QString::fromUtf8(test::SpecificationDoctype()) +
           QStringLiteral("<KorvelDocument><DocumentProperties/><DocumentBody>") + body +
           QStringLiteral("</DocumentBody></KorvelDocument>");
}

// Rebuilds the global model on each call: a fresh document replaces xmlDoc, the collection is
// emptied, a root P0 at level 0 that is its own parent is registered, and children are added from
// the first body paragraph. If loading fails, the previous collection is left as it was.
void buildModel(const QString& text) {
    xmlDoc = xml::Document::New();
    xmlDoc.setValidateOnParse(false);
    if (!xmlDoc.loadXML(text)) return;
    // Clearing here lets each benchmark iteration start from an empty collection rather than from
    // the previous iteration's entries.
    colParagraphs().Clear();
    auto root = std::make_shared<Paragraph>();
    root->setID(QStringLiteral("P0"));
    root->setLevel(QStringLiteral("0"));
    root->setParentID(QStringLiteral("P0"));
    root->setSelected(QStringLiteral("1"));
    colParagraphs().Add(QStringLiteral("P0"), root);
    oRootParagraph = root;
    // Only the first DocumentBody/Paragraph node is selected, and AddChildren starts from it.
    xml::Node first =
        xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentBody/Paragraph"));
    root->AddChildren(first);
}

void BM_BuildModel(benchmark::State& state) {
    const QString text = document(static_cast<int>(state.range(0)), false);
    for (auto _ : state)
        buildModel(text);
    // Items are iterations times paragraphs, so the report shows paragraphs per second; for
    // example, 5 iterations at 10000 give 50000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildModel)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

// Times parsing alone with the same validation setting, so the gap to BM_BuildModel is the cost of
// filling the paragraph model.
void BM_LoadOnly(benchmark::State& state) {
    const QString text = document(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        xmlDoc = xml::Document::New();
        xmlDoc.setValidateOnParse(false);
        xmlDoc.loadXML(text);
    }
}
BENCHMARK(BM_LoadOnly)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

void numberAll(benchmark::State& state, bool flat) {
    // Numbering needs the master formats read from Locales/USA under AppPath. If they cannot be
    // initialised, the benchmark is skipped before any model is built.
    sLocalePath = AppPath() + QStringLiteral("/Locales/USA");
    oMasterFormats = std::make_shared<KorvelMasterFormats>();
    if (!oMasterFormats->InitializeFormats()) {
        state.SkipWithError("no master template beside the benchmark");
        return;
    }
    // The model is built once, outside the timed loop. Each iteration then numbers every entry of
    // the collection, the P0 root included, and DoNotOptimize keeps each result from being
    // discarded.
    buildModel(document(static_cast<int>(state.range(0)), flat));
    for (auto _ : state)
        for (const auto& entry : colParagraphs())
            benchmark::DoNotOptimize(fnGetParagraphNumber(*entry.second));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_NumberOutline(benchmark::State& state) {
    numberAll(state, false);
}
BENCHMARK(BM_NumberOutline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Every paragraph at level 1: each index walks the whole list of siblings.
void BM_NumberFlatList(benchmark::State& state) {
    numberAll(state, true);
}
BENCHMARK(BM_NumberFlatList)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Any message box raised by the code under test is answered OK at once, so no run waits for
    // input.
    korvel::SetMsgBoxResponder(
        [](const korvel::MsgBoxCall&) { return static_cast<int>(korvel::vbOK); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
