// The editor fills its grid with one row per paragraph, fitting and colouring
// each row as it goes, with drawing off; documents run to 5,000 paragraphs.
#include "platform/controls/FlexGrid.h"
#include "platform/controls/TreeView.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void FillEditorGrid(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    // The grid is built inside the loop, so its construction and destruction are part of each
    // timed iteration.
    for (auto _ : state) {
        korvel::FlexGrid grid;
        grid.resize(800, 600);
        grid.setCols(3);
        grid.setRows(1);
        grid.setWordWrap(true);
        for (int r = 1; r <= rows; ++r) {
            // The tab-separated text fills the three columns, leaving column 0 empty; each row is
            // inserted at index r, i.e. at the end.
            grid.AddItem(
                QStringLiteral("\t1.%1 \tParagraph text of a specification, long enough to wrap.")
                    .arg(r),
                r);
            grid.setRowData(r, r);
            // Drawing is switched off around each row's colour and height changes and back on
            // after every row, so each row pays one redraw toggle.
            grid.setRedraw(false);
            grid.setRow(r);
            grid.setCol(1);
            grid.setCellForeColor(0x808080);
            grid.setCol(2);
            grid.setCellForeColor(0x808080);
            grid.setRowHeight(r, 520);
            grid.setRedraw(true);
        }
        benchmark::DoNotOptimize(grid.Rows());
    }
    // Items are counted per row, so the reported rate is rows per second.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(FillEditorGrid)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void MarkEveryRow(benchmark::State& state) {
    korvel::FlexGrid grid;
    grid.resize(800, 600);
    grid.setCols(3);
    // 5001 rows: the first row plus 5000, all recoloured on every pass.
    grid.setRows(5001);
    for (auto _ : state) {
        for (int r = 0; r < grid.Rows(); ++r) {
            grid.setRow(r);
            grid.setCol(0);
            // One row gets a different colour value from all the others.
            grid.setCellBackColor(r == 4000 ? 0x80000012 : 0x8000000F);
        }
        // The call's result is kept so the loop cannot be optimised away.
        benchmark::DoNotOptimize(grid.RowIsVisible(4000));
    }
}
BENCHMARK(MarkEveryRow)->Unit(benchmark::kMillisecond);

void BuildTree(benchmark::State& state) {
    for (auto _ : state) {
        korvel::TreeView tree;
        auto node = tree.Nodes().Add("P0", "root");
        // node is reassigned each time, so every seventh node goes one level deeper under the
        // previous one and the rest follow it as last siblings.
        for (int n = 1; n <= 5000; ++n)
            node = tree.Nodes().Add(
                node, n % 7 == 0 ? korvel::TreeNodes::Child : korvel::TreeNodes::Last,
                QStringLiteral("P%1").arg(n), QStringLiteral("%1  text").arg(n));
        benchmark::DoNotOptimize(tree.Nodes().Count());
    }
}
BENCHMARK(BuildTree)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Uses the offscreen platform unless one is already set, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
