// The start window on a large locale template: filling the panel table of one
// product line (every description row measured) and one question screen.
#include "app/core/ModuleState.h"
#include "app/core/XmlLoading.h"
#include "app/start/frmFirst.h"
#include "platform/common/AppPath.h"
#include "platform/controls/FlexGrid.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace korvel;

// Paths of the two generated templates, set and written in main before any benchmark runs.
QString g_localeTemplate;
QString g_panelTemplate;
// The locale template holds kGroups × kProductsPerGroup = 40 × 25 = 1000 products, all referenced
// from the groups of one line. The panel template holds kQuestions questions.
const int kGroups = 40;
const int kProductsPerGroup = 25;
const int kQuestions = 60;

void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

// Writes a locale template with its own DTD and one product line named Bench. Group g refers to
// products X(g·25) to X(g·25 + 24); for example, group 2 lists X50 to X74. Each such ID has a
// matching P element, declared as an XML ID attribute.
void writeLocaleTemplate(const QString& path) {
    QByteArray xml =
        "<!DOCTYPE L [<!ELEMENT L (ProductLines, Products)><!ELEMENT ProductLines (Line*)>"
        "<!ELEMENT Line (Group*)><!ATTLIST Line Name CDATA #REQUIRED R1Color CDATA #REQUIRED "
        "R2Color CDATA #REQUIRED R3Color CDATA #REQUIRED R4Color CDATA #REQUIRED R5Color CDATA "
        "#REQUIRED R6Color CDATA #REQUIRED DatasheetURL CDATA #IMPLIED>"
        "<!ELEMENT Group (Ref*)><!ATTLIST Group Title CDATA #REQUIRED><!ELEMENT Ref (#PCDATA)>"
        "<!ELEMENT Products (P*)><!ELEMENT P (Name, Comment, Description, Picture, Size, "
        "Capacity, WhentoChoose, Datasheet, FileName, Version)><!ATTLIST P ID ID #REQUIRED>"
        "<!ELEMENT Name (#PCDATA)><!ELEMENT Comment (#PCDATA)><!ELEMENT Description (#PCDATA)>"
        "<!ELEMENT Picture (#PCDATA)><!ELEMENT Size (#PCDATA)><!ELEMENT Capacity (#PCDATA)>"
        "<!ELEMENT WhentoChoose (#PCDATA)><!ELEMENT Datasheet (#PCDATA)>"
        "<!ELEMENT FileName (#PCDATA)><!ELEMENT Version (#PCDATA)>]>\n"
        "<L><ProductLines><Line Name=\"Bench\" R1Color=\"0\" R2Color=\"15784128\" "
        "R3Color=\"15658734\" R4Color=\"0\" R5Color=\"16119285\" R6Color=\"3355443\" "
        "DatasheetURL=\"https://example.invalid/\">";
    for (int g = 0; g < kGroups; ++g) {
        xml += "<Group Title=\"Group " + QByteArray::number(g) + "\">";
        for (int p = 0; p < kProductsPerGroup; ++p)
            xml += "<Ref>X" + QByteArray::number(g * kProductsPerGroup + p) + "</Ref>";
        xml += "</Group>";
    }
    xml += "</Line></ProductLines><Products>";
    // Each description repeats one sentence four times, so the text is long enough to wrap and
    // every description row must be measured over several lines.
    for (int i = 0; i < kGroups * kProductsPerGroup; ++i)
        xml += "<P ID=\"X" + QByteArray::number(i) + "\"><Name>Panel " + QByteArray::number(i) +
               "</Name><Comment>Comment</Comment><Description>" +
               QByteArray("A description long enough to wrap over several lines. ").repeated(4) +
               "</Description><Picture>KV200.jpg</Picture><Size>16 x 20 in</Size>"
               "<Capacity>250 points</Capacity><WhentoChoose>Small and mid-size buildings"
               "</WhentoChoose><Datasheet>sheet.pdf</Datasheet><FileName>F</FileName>"
               "<Version>1</Version></P>";
    writeFile(path, xml + "</Products></L>\n");
}

// Writes a question template whose questions alternate between unselected at even indexes and
// selected at odd ones; for example, Q0 has Selected 0 and Q1 has 1.
void writePanelTemplate(const QString& path) {
    QByteArray xml =
        "<!DOCTYPE D [<!ELEMENT D (DocumentQuestions)><!ELEMENT DocumentQuestions (Questions, "
        "Screens)><!ELEMENT Questions (Q*)><!ELEMENT Q (QuestionName, Description, Picture, "
        "WhentoChoose, Datasheet, RelatedParagraphs)><!ATTLIST Q QID ID #REQUIRED Selected CDATA "
        "#REQUIRED><!ELEMENT QuestionName (#PCDATA)><!ELEMENT Description (#PCDATA)>"
        "<!ELEMENT Picture (#PCDATA)><!ELEMENT WhentoChoose (#PCDATA)><!ELEMENT Datasheet "
        "(#PCDATA)><!ELEMENT RelatedParagraphs (#PCDATA)><!ELEMENT Screens (S*)>"
        "<!ELEMENT S (G*)><!ELEMENT G (R*)><!ATTLIST G Title CDATA #REQUIRED>"
        "<!ELEMENT R (#PCDATA)>]>\n<D><DocumentQuestions><Questions>";
    for (int i = 0; i < kQuestions; ++i)
        xml += "<Q QID=\"Q" + QByteArray::number(i) + "\" Selected=\"" + (i % 2 ? "1" : "0") +
               "\"><QuestionName>Question</QuestionName><Description>" +
               QByteArray("Description text that wraps. ").repeated(5) +
               "</Description><Picture>q-voice.jpg</Picture><WhentoChoose>When</WhentoChoose>"
               "<Datasheet>d.pdf</Datasheet><RelatedParagraphs>P1</RelatedParagraphs></Q>";
    // One screen with a single group, All, listing every question in order. It is written twice so
    // that Screens has two S children, and BM_QuestionScreen takes the second.
    QByteArray screen = "<S><G Title=\"All\">";
    for (int i = 0; i < kQuestions; ++i)
        screen += "<R>Q" + QByteArray::number(i) + "</R>";
    screen += "</G></S>";
    writeFile(path, xml + "</Questions><Screens>" + screen + screen +
                        "</Screens></DocumentQuestions></D>\n");
}

// Loads the start window through the registry, so main must register frmFirst before any benchmark
// runs. The window is shown at a fixed 1400 × 900 so that layout and row heights are computed on
// real geometry.
frmFirst* startWindow() {
    frmFirst* form = FormRegistry::Load<frmFirst>(QStringLiteral("frmFirst"));
    form->SetWindowState(vbNormal);
    form->resize(1400, 900);
    form->show();
    return form;
}

void BM_PopulateFlexGridScreen1(benchmark::State& state) {
    frmFirst* form = startWindow();
    // The screen number is set before LayoutControls, and the template is loaded before the timed
    // loop, so only filling the table for the Bench line is timed.
    lStartScreen = 1;
    form->LayoutControls();
    fnLoadXMLDocument(g_localeTemplate);
    for (auto _ : state)
        form->PopulateFlexGridScreen1(QStringLiteral("Bench"));
    // The row count left by the last fill is reported as a counter, which shows whether the table
    // was filled at all.
    state.counters["rows"] = form->fgFlexGrid()->Rows();
}
BENCHMARK(BM_PopulateFlexGridScreen1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QuestionScreen(benchmark::State& state) {
    frmFirst* form = startWindow();
    fnLoadXMLDocument(g_panelTemplate);
    // xmlScreens points at the Screens element of the global xmlDoc that fnLoadXMLDocument has
    // just filled from the panel template.
    form->xmlScreens =
        xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentQuestions/Screens"));
    lStartScreen = 2;
    // Each pass resets the current screen to the second S before pressing Back, so every iteration
    // starts from the same state instead of stepping along the screens.
    for (auto _ : state) {
        // Next and Back refill the same screen.
        form->xmlCurrentScreen = form->xmlScreens.firstChild().nextSibling();
        form->cmdBack_Click();
    }
    state.counters["rows"] = form->fgFlexGrid()->Rows();
}
BENCHMARK(BM_QuestionScreen)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // AppPath is the temporary folder. Images come from the source tree's USA locale, taken from
    // KORVEL_SOURCE_DIR when it is set and otherwise from the compiled-in default.
    SetAppPath(dir.path());
    SetMsgBoxResponder([](const MsgBoxCall&) { return static_cast<int>(vbOK); });
    sImagesPath =
        qEnvironmentVariable("KORVEL_SOURCE_DIR", QStringLiteral(KORVEL_SOURCE_DIR_BENCH)) +
        QStringLiteral("/data/Locales/USA/Images");
    sLocalesFolder = QStringLiteral("/Locales/");
    FormRegistry::Register(QStringLiteral("frmFirst"), [] { return new frmFirst(); });
    // Both templates are written into the temporary folder before benchmark::Initialize, so every
    // benchmark finds them in place.
    g_localeTemplate = dir.filePath(QStringLiteral("KorvelBench.xml"));
    g_panelTemplate = dir.filePath(QStringLiteral("Panel.xml"));
    writeLocaleTemplate(g_localeTemplate);
    writePanelTemplate(g_panelTemplate);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
