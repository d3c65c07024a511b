// The editor's actions on long specifications (5,000 paragraphs and 32,767,
// the most the paragraph numbers allow): opening, an in-place edit, deleting
// a leaf and a quarter of the document, including or excluding a quarter by a
// click, adding a paragraph, a tree click, and the peak memory of opening.
// The BM_Shaped_ cases run on outlines shaped like the sample templates (see
// shapedDocument) and time each action with the event pass that paints it;
// the first toggle and the first Add after an open are timed with nothing
// before them. Give each figure over several runs, e.g.
//   bench_editor_bench --benchmark_filter=Shaped --benchmark_repetitions=5
//
// Run one size at a time for the memory figures (see BM_PeakMemory):
//   bench_editor_bench --benchmark_filter='PeakMemory/32767'
//   bench_editor_bench --benchmark_filter='Shaped_PeakMemory/32000'
#include "EditorBenchSetUp.h"
#include "ShapedDocument.h"
#include "app/core/Inclusion.h"
#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "app/core/XmlLoading.h"
#include "app/editor/frmMain.h"
#include "platform/common/AppPath.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/FormRegistry.h"

#include "SpecificationDoctype.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>
#include <libxml/parser.h>
#include <map>
#include <random>

namespace {

using namespace korvel;

QTemporaryDir* g_dir = nullptr;

// Four level-1 sections of a quarter each, below them a repeating outline of
// levels 2 to 5; some texts with brackets, some not included, a few hidden
// by the questions. About 180 bytes a paragraph, as real templates.
QString document(int n) {
    static std::map<int, QString> made;
    if (auto it = made.find(n); it != made.end()) return it->second;
    static const int pattern[] = {2, 3, 4, 4, 3, 4, 5, 5, 3, 2, 3};
    QByteArray body;
    for (int i = 0; i < n; ++i) {
        const int place = i % (n / 4);
        const int level = place == 0 ? 1 : pattern[(place - 1) % 11];
        const char* selected = (i % 37 == 5) ? "0" : ((i % 101 == 50 && level > 2) ? "2" : "1");
        body += "<Paragraph ID=\"P" + QByteArray::number(i + 1) + "\" Level=\"" +
                QByteArray::number(level) + "\" Selected=\"" + selected + "\"><Text>Paragraph " +
                QByteArray::number(i + 1) +
                (i % 3 == 0 ? " shall be [addressable] [conventional] with a longer text that "
                              "wraps in the grid of the editor"
                            : " shall be installed as shown") +
                "</Text></Paragraph>\n";
    }
    const QString path = g_dir->filePath(QStringLiteral("bench%1.kv3Doc").arg(n));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(test::SpecificationDoctype() +
            "\n<KorvelDocument><DocumentProperties><Name>Bench</Name>"
            "</DocumentProperties><DocumentBody>\n" +
            body + "</DocumentBody></KorvelDocument>\n");
    made[n] = path;
    return path;
}

frmMain* editor() {
    frmMain* e = FormRegistry::Load<frmMain>(QStringLiteral("frmMain"));
    e->resize(1400, 900);
    e->show();
    return e;
}

frmMain* opened(int n) {
    frmMain* e = editor();
    fnLoadXMLDocument(document(n));
    sDocumentFilePath.clear();
    e->LoadMainForm();
    QApplication::processEvents();
    return e;
}

QString quarterTop(int n, int quarter) {
    return QStringLiteral("P") + QString::number(quarter * (n / 4) + 1);
}

void selectRow(frmMain* e, int row) {
    e->fgFlexGrid()->setRow(row);
    e->fgFlexGrid()->setCol(2);
}

void toggle(frmMain* e, const QString& id) {
#ifdef KORVEL_BENCH_BEFORE
    // What the tree's picture click did before ToggleInclusion.
    ToggleParagraphSelection(id);
    e->RefreshTreeNodeCheckBoxes();
    e->update();
    e->UpdateAllFGRowColors();
    e->txBox()->hide();
#else
    e->ToggleInclusion(id);
#endif
}

// ---- documents shaped like the sample templates, timed through the repaint.
//
// Four level-1 parts of a quarter each; below them levels 2 to 5 that go
// down one step at a time; about 7 % not included ("0"), 1 % out by the
// questions ("2") spread through the body (so also under the parts the cases
// delete and toggle), a third with bracketed choices, 5 % with Help. About
// 185 bytes a paragraph.
QString shapedDocument(int n) {
    return bench::ShapedDocument(QDir(g_dir->path()), n);
}

// The event pass that paints what an action changed, as the engineer waits
// for it: pending events (delayed layouts among them), then the window
// painted at once.
void painted(frmMain* e) {
    QApplication::processEvents();
    e->repaint();
}

frmMain* openedShaped(int n) {
    lMaxParagraphNumber = 0;
    frmMain* e = editor();
    fnLoadXMLDocument(shapedDocument(n));
    sDocumentFilePath.clear();
    e->LoadMainForm();
    painted(e);
    return e;
}

// A leaf of the deepest level near the middle of the grid.
int middleLeafRow(frmMain* e) {
    FlexGrid& grid = *e->fgFlexGrid();
    for (int row = grid.Rows() / 2; row < grid.Rows(); ++row) {
        const auto p =
            colParagraphs().Item(QStringLiteral("P") + QString::number(grid.RowData(row)));
        if (p->Children().isEmpty() && p->Level() >= QLatin1String("4")) return row;
    }
    return grid.Rows() - 1;
}

void BM_Shaped_DeleteQuarter(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        frmMain* e = openedShaped(n);
        selectRow(e, e->fgFlexGrid()->FindRowData(quarterTop(n, 1).mid(1).toLong()));
        state.ResumeTiming();
        e->DeleteParagraph_Click();
        painted(e);
    }
}
BENCHMARK(BM_Shaped_DeleteQuarter)
    ->Arg(5000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_Shaped_DeleteLeaf(benchmark::State& state) {
    frmMain* e = openedShaped(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        selectRow(e, middleLeafRow(e));
        painted(e);
        state.ResumeTiming();
        e->DeleteParagraph_Click();
        painted(e);
    }
}
BENCHMARK(BM_Shaped_DeleteLeaf)
    ->Arg(5000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void addWithEnter(frmMain* e, int row, const QString& text) {
    selectRow(e, row);
    e->AddParagraph_Click();
    e->txBox()->setText(text);
    e->txbox_KeyDown(13, 0);
}

void BM_Shaped_AddEnter(benchmark::State& state) {
    frmMain* e = openedShaped(static_cast<int>(state.range(0)));
    FlexGrid& grid = *e->fgFlexGrid();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int row = middleLeafRow(e);
        grid.setTopRow(std::max(1, row - 5));
        painted(e);
        state.ResumeTiming();
        addWithEnter(e, row, QStringLiteral("Added ") + QString::number(++i));
        painted(e);
    }
}
BENCHMARK(BM_Shaped_AddEnter)->Arg(5000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The first Add after an open, on a row far below the page shown.
void BM_Shaped_FirstAddBelow(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        frmMain* e = openedShaped(n);
        const int row = middleLeafRow(e);
        // Scrolled there, as the engineer does before the click.
        e->fgFlexGrid()->setTopRow(std::max(1, row - 5));
        painted(e);
        state.ResumeTiming();
        addWithEnter(e, row, QStringLiteral("Added below"));
        painted(e);
    }
}
BENCHMARK(BM_Shaped_FirstAddBelow)
    ->Arg(5000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_Shaped_ToggleQuarter(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    frmMain* e = openedShaped(n);
    const QString id = quarterTop(n, 2);
    toggle(e, id);
    toggle(e, id);
    painted(e);
    for (auto _ : state) {
        toggle(e, id);
        painted(e);
    }
}
BENCHMARK(BM_Shaped_ToggleQuarter)
    ->Arg(5000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The toggle and the pass that paints it, on their own for a profile:
//   valgrind --tool=callgrind --toggle-collect='*togglePainted*' ...
[[gnu::noinline]] void togglePainted(frmMain* e, const QString& id) {
    toggle(e, id);
    painted(e);
}

// The first toggle after an open, no toggle before it.
void BM_Shaped_FirstToggle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        frmMain* e = openedShaped(n);
        const QString id = quarterTop(n, 2);
        state.ResumeTiming();
        togglePainted(e, id);
    }
}
BENCHMARK(BM_Shaped_FirstToggle)
    ->Arg(5000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_Shaped_TreeClick(benchmark::State& state) {
    frmMain* e = openedShaped(static_cast<int>(state.range(0)));
    TreeNodes& nodes = e->tvTreeView()->Nodes();
    int i = 0;
    for (auto _ : state) {
        const TreeNodePtr node = nodes.Item(nodes.Count() / 3 + (++i % 2) * 7);
        e->tvTreeView()->setSelectedItem(node);
        e->tvTreeView_NodeClick(node);
        painted(e);
    }
}
BENCHMARK(BM_Shaped_TreeClick)
    ->Arg(5000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// libxml2's own parse and validation of the file, what opening is measured against.
void rawParseAndValidate(benchmark::State& state, const QString& path) {
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.constData(), static_cast<int>(bytes.size()),
                                          nullptr, nullptr, XML_PARSE_DTDVALID | XML_PARSE_NONET);
        if (!doc || !ctxt->valid) state.SkipWithError("the document does not parse and validate");
        xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
    }
}

// Opening in the editor: load, model, tree and grid, then the event pass
// that paints them.
void openInEditor(benchmark::State& state, const QString& path) {
    frmMain* e = editor();
    for (auto _ : state) {
        if (!fnLoadXMLDocument(path)) state.SkipWithError("the document does not load");
        sDocumentFilePath.clear();
        e->LoadMainForm();
        e->repaint();
        QApplication::processEvents();
    }
    state.counters["rows"] = e->fgFlexGrid()->Rows();
}

void BM_RawParseAndValidate(benchmark::State& state) {
    rawParseAndValidate(state, document(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_RawParseAndValidate)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& state) {
    openInEditor(state, document(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Open)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond)->Iterations(2);

// The open ratio on the shaped outlines: BM_Shaped_Open against
// BM_Shaped_RawParseAndValidate.
void BM_Shaped_RawParseAndValidate(benchmark::State& state) {
    rawParseAndValidate(state, shapedDocument(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Shaped_RawParseAndValidate)->Arg(5000)->Arg(32000)->Unit(benchmark::kMillisecond);

void BM_Shaped_Open(benchmark::State& state) {
    lMaxParagraphNumber = 0;
    openInEditor(state, shapedDocument(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Shaped_Open)->Arg(5000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CommitEdit(benchmark::State& state) {
    frmMain* e = opened(static_cast<int>(state.range(0)));
    FlexGrid& grid = *e->fgFlexGrid();
    const int row = grid.Rows() / 2;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        selectRow(e, row);
        e->txBox()->setTag(QStringLiteral("P") + QString::number(grid.RowData(row)));
        e->txBox()->setText(QStringLiteral("Edited text [a] [b] ") + QString::number(++i));
        e->txBox()->show();
        state.ResumeTiming();
        e->fgflexgrid_LeaveCell();
    }
}
BENCHMARK(BM_CommitEdit)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DeleteLeaf(benchmark::State& state) {
    frmMain* e = opened(static_cast<int>(state.range(0)));
    FlexGrid& grid = *e->fgFlexGrid();
    for (auto _ : state) {
        state.PauseTiming();
        // A level-5 leaf in the middle, another one each time.
        int row = grid.Rows() / 2;
        while (row < grid.Rows() - 1) {
            const auto p =
                colParagraphs().Item(QStringLiteral("P") + QString::number(grid.RowData(row)));
            if (p->Level() == QLatin1String("5") && p->Children().isEmpty()) break;
            ++row;
        }
        selectRow(e, row);
        state.ResumeTiming();
        e->DeleteParagraph_Click();
    }
}
BENCHMARK(BM_DeleteLeaf)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DeleteQuarter(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    frmMain* e = editor();
    for (auto _ : state) {
        state.PauseTiming();
        fnLoadXMLDocument(document(n));
        sDocumentFilePath.clear();
        e->LoadMainForm();
        selectRow(e, e->fgFlexGrid()->FindRowData(quarterTop(n, 1).mid(1).toLong()));
        state.ResumeTiming();
        e->DeleteParagraph_Click();
    }
    state.counters["rows_left"] = e->fgFlexGrid()->Rows();
}
BENCHMARK(BM_DeleteQuarter)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ToggleQuarter(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    frmMain* e = opened(n);
    const QString id = quarterTop(n, 2);
    // The first toggle lifts the question exclusions in the quarter (tree and
    // grid are built again once); the figures are those of the toggles after.
    toggle(e, id);
    toggle(e, id);
    for (auto _ : state)
        toggle(e, id);
}
BENCHMARK(BM_ToggleQuarter)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_AddParagraphEnter(benchmark::State& state) {
    // New numbers follow the highest one given out, which a larger document
    // opened before may have used up.
    lMaxParagraphNumber = 0;
    frmMain* e = opened(static_cast<int>(state.range(0)));
    FlexGrid& grid = *e->fgFlexGrid();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        selectRow(e, grid.Rows() / 2);
        state.ResumeTiming();
        e->AddParagraph_Click();
        e->txBox()->setText(QStringLiteral("Added ") + QString::number(++i));
        e->txbox_KeyDown(13, 0);
    }
}
// Only the smaller document: the larger one has used every paragraph number.
BENCHMARK(BM_AddParagraphEnter)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TreeClick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    frmMain* e = opened(n);
    TreeNodes& nodes = e->tvTreeView()->Nodes();
    int i = 0;
    for (auto _ : state) {
        const TreeNodePtr node = nodes.Item(nodes.Count() / 3 + (++i % 2) * 7);
        e->tvTreeView()->setSelectedItem(node);
        e->tvTreeView_NodeClick(node);
    }
}
BENCHMARK(BM_TreeClick)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond)->Iterations(10);

// A narrower window, then the refit once the widths settle, and the repaint;
// with a second argument of 1 every row's height is read after the refit, so
// that every row is measured at once, for comparison.
void BM_RefitAfterResize(benchmark::State& state) {
    const bool everyRow = state.range(1) != 0;
    frmMain* e = opened(static_cast<int>(state.range(0)));
    FlexGrid& grid = *e->fgFlexGrid();
    e->tmrRowRefit()->setInterval(0);
    int refits = 0;
    const auto counting =
        QObject::connect(e->tmrRowRefit(), &QTimer::timeout, [&refits] { ++refits; });
    int i = 0;
    for (auto _ : state) {
        e->resize(++i % 2 ? 1100 : 1400, 900);
        do
            QApplication::processEvents();
        while (e->tmrRowRefit()->isActive());
        if (everyRow)
            for (int r = 0; r < grid.Rows(); ++r)
                benchmark::DoNotOptimize(grid.RowHeight(r));
        e->repaint();
    }
    QObject::disconnect(counting);
    state.counters["refits"] = refits;
    state.counters["rows"] = grid.Rows();
}
BENCHMARK(BM_RefitAfterResize)
    ->Args({5000, 0})
    ->Args({32767, 0})
    ->Args({5000, 1})
    ->Args({32767, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A figure of this process's memory from the kernel's status page, in KiB.
double statusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// Two figures, both in MiB and as multiples of the file's size:
// - peak: the most the process held resident while the document was opened
//   (the kernel's high-water mark, reset just before the load);
// - growth: that peak less what the process held before the load, with the
//   editor already shown on a small document. Qt, its plugins and fonts are
//   mapped by then, so the growth is what the document itself costs; it is
//   the figure the goal is about.
// The document is generated before the baseline, so its making is in
// neither figure.
void peakMemory(benchmark::State& state, const QString& path, const std::function<void()>& open) {
    opened(8);
    double base = 0;
    for (auto _ : state) {
        base = statusKiB("VmRSS");
        // Writing 5 resets the high-water mark to the current size.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            state.SkipWithError("the peak cannot be reset");
        clear.close();
        open();
    }
    const double peak = statusKiB("VmHWM");
    const double file = static_cast<double>(QFileInfo(path).size()) / 1024.0;
    state.counters["file_MiB"] = file / 1024.0;
    state.counters["base_MiB"] = base / 1024.0;
    state.counters["peak_MiB"] = peak / 1024.0;
    state.counters["growth_MiB"] = (peak - base) / 1024.0;
    state.counters["peak_per_file"] = peak / file;
    state.counters["growth_per_file"] = (peak - base) / file;
}

void BM_PeakMemory(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    peakMemory(state, document(n), [n] { opened(n); });
}
BENCHMARK(BM_PeakMemory)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same on the shaped outlines, shown and painted; run one size at a time.
void BM_Shaped_PeakMemory(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    peakMemory(state, shapedDocument(n), [n] { openedShaped(n); });
}
BENCHMARK(BM_Shaped_PeakMemory)
    ->Arg(5000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    if (!bench::SetUpEditorBench(dir.path(), false)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
