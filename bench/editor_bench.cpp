// The editor on a long specification: loading it into tree and grid, and one
// committed in-place edit with its refresh of pictures, colours and numbers.
#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/core/XmlLoading.h"
#include "app/editor/frmMain.h"
#include "platform/common/AppPath.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace korvel;

QString g_docPath;

// n paragraphs in a repeating outline of levels 1 to 4, some with brackets,
// some not included, a few hidden by the questions.
void writeDocument(const QString& path, int n) {
    static const int pattern[] = {1, 2, 3, 3, 2, 3, 4, 4, 2};
    QByteArray body;
    for (int i = 0; i < n; ++i) {
        const int level = pattern[i % 9];
        const char* selected = (i % 37 == 5) ? "0" : ((i % 101 == 50 && level > 2) ? "2" : "1");
        body += "<Paragraph ID=\"P" + QByteArray::number(i + 1) + "\" Level=\"" +
                QByteArray::number(level) + "\" Selected=\"" + selected + "\"><Text>Paragraph " +
                QByteArray::number(i + 1) +
                (i % 3 == 0 ? " shall be [addressable] [conventional] with a longer text that "
                              "wraps in the grid"
                            : " shall be installed") +
                "</Text></Paragraph>\n";
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(
        "<!DOCTYPE S [<!ELEMENT S (DocumentProperties, DocumentBody)>"
        "<!ELEMENT DocumentProperties (Name)><!ELEMENT Name (#PCDATA)>"
        "<!ELEMENT DocumentBody (Paragraph*)><!ELEMENT Paragraph (Text)><!ELEMENT Text (#PCDATA)>"
        "<!ATTLIST Paragraph ID ID #REQUIRED Level CDATA #REQUIRED Selected CDATA #REQUIRED "
        "Edited CDATA #IMPLIED>]>\n<S><DocumentProperties><Name>Bench</Name>"
        "</DocumentProperties><DocumentBody>\n" +
        body + "</DocumentBody></S>\n");
}

frmMain* editor() {
    frmMain* e = FormRegistry::Load<frmMain>(QStringLiteral("frmMain"));
    e->resize(1400, 900);
    e->show();
    return e;
}

void BM_LoadMainForm(benchmark::State& state) {
    frmMain* e = editor();
    for (auto _ : state) {
        state.PauseTiming();
        if (!fnLoadXMLDocument(g_docPath)) state.SkipWithError("the document does not load");
        sDocumentFilePath.clear();
        state.ResumeTiming();
        e->LoadMainForm();
    }
    state.counters["rows"] = e->fgFlexGrid->Rows();
}
BENCHMARK(BM_LoadMainForm)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CommitEdit(benchmark::State& state) {
    frmMain* e = editor();
    fnLoadXMLDocument(g_docPath);
    sDocumentFilePath.clear();
    e->LoadMainForm();
    FlexGrid& grid = *e->fgFlexGrid;
    const int row = grid.Rows() / 2;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        grid.setRow(row);
        grid.setCol(2);
        e->txBox->setTag(QStringLiteral("P") + QString::number(grid.RowData(row)));
        e->txBox->setText(QStringLiteral("Edited text [a] [b] ") + QString::number(++i));
        e->txBox->show();
        state.ResumeTiming();
        e->fgflexgrid_LeaveCell();
    }
    state.counters["rows"] = grid.Rows();
}
BENCHMARK(BM_CommitEdit)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SetAppPath(dir.path());
    SetMsgBoxResponder([](const MsgBoxCall&) { return static_cast<int>(vbOK); });
    sLocalePath =
        qEnvironmentVariable("KORVEL_SOURCE_DIR", QStringLiteral(KORVEL_SOURCE_DIR_BENCH)) +
        QStringLiteral("/data/Locales/USA");
    sDefaultFileName = QStringLiteral("untitled.kv3Doc");
    oMasterFormats = std::make_shared<KorvelMasterFormats>();
    if (!oMasterFormats->InitializeFormats()) return 1;
    FormRegistry::Register(QStringLiteral("frmMain"), [] { return new frmMain(); });
    g_docPath = dir.filePath(QStringLiteral("bench.kv3Doc"));
    writeDocument(g_docPath, 5000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
