// The editor's dialogs and Save on outlines shaped like the sample templates
// (see ShapedDocument.h), each action timed with the event pass that paints
// it: a tick in the Bracket Wizard, its Next and Back with the cursor near the
// end and its Next after a choice, OK in Select Format, and Save beside
// libxml2's own save of the document.
// Give each figure over several runs, e.g.
//   bench_editor_dialogs_bench --benchmark_repetitions=5
#include "app/core/FormHelpers.h"
#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/core/XmlLoading.h"
#include "app/editor/EditorDialogs.h"
#include "app/editor/FormatsDialog.h"
#include "app/editor/frmMain.h"
#include "app/wizard/frmWiz.h"
#include "platform/common/AppPath.h"
#include "platform/controls/FlexGrid.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/FormRegistry.h"

#include "EditorBenchSetUp.h"
#include "ShapedDocument.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

using namespace korvel;

QTemporaryDir* g_dir = nullptr;

void painted(QWidget* w) {
    QApplication::processEvents();
    w->repaint();
}

frmMain* openedShaped(int n) {
    lMaxParagraphNumber = 0;
    frmMain* e = FormRegistry::Load<frmMain>(QStringLiteral("frmMain"));
    e->resize(1400, 900);
    e->show();
    fnLoadXMLDocument(bench::ShapedDocument(QDir(g_dir->path()), n));
    sDocumentFilePath.clear();
    e->LoadMainForm();
    painted(e);
    return e;
}

frmWiz* bracketWizard(frmMain* e) {
    sWizardStep = QStringLiteral("N4");
    ShowWizard();
    painted(e);
    return frmWiz::Loaded();
}

// The wizard on the first group at or after paragraph `from`.
void showGroupFrom(frmWiz* guide, int from) {
    sBracketParagraphID = QStringLiteral("P") + QString::number(from);
    lBracketStart = 1;
    bStayOnParagraph = true;
    guide->cmdNext()->click();
}

void BM_Wizard_Tick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    frmMain* e = openedShaped(n);
    frmWiz* guide = bracketWizard(e);
    showGroupFrom(guide, n / 2);
    painted(guide);
    if (guide->lstOption()->count() == 0) state.SkipWithError("no group shown");
    bool on = false;
    for (auto _ : state) {
        on = !on;
        guide->lstOption()->item(0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        painted(e);
        painted(guide);
    }
    guide->hide();
}
BENCHMARK(BM_Wizard_Tick)->Arg(5000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(10);

// One step of the Bracket Wizard with the cursor near the end, through the
// button the engineer presses: the search goes on from the cursor.
void wizardStepNearEnd(benchmark::State& state, QPushButton* (frmWiz::*button)() const) {
    const int n = static_cast<int>(state.range(0));
    frmMain* e = openedShaped(n);
    frmWiz* guide = bracketWizard(e);
    for (auto _ : state) {
        state.PauseTiming();
        showGroupFrom(guide, n - 60);
        painted(guide);
        state.ResumeTiming();
        (guide->*button)()->click();
        painted(e);
        painted(guide);
    }
    guide->hide();
}

void BM_Wizard_NextNearEnd(benchmark::State& state) {
    wizardStepNearEnd(state, &frmWiz::cmdNext);
}
BENCHMARK(BM_Wizard_NextNearEnd)
    ->Arg(5000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_Wizard_BackNearEnd(benchmark::State& state) {
    wizardStepNearEnd(state, &frmWiz::cmdBack);
}
BENCHMARK(BM_Wizard_BackNearEnd)
    ->Arg(5000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Next once the shown paragraph's last group is chosen: whether any group is
// left is asked of the whole document before the search goes on.
void BM_Wizard_NextAfterChoice(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    frmMain* e = openedShaped(n);
    frmWiz* guide = bracketWizard(e);
    showGroupFrom(guide, n - 200);
    painted(guide);
    for (auto _ : state) {
        state.PauseTiming();
        if (guide->lstOption()->count() == 0) {
            state.SkipWithError("no group shown");
            break;
        }
        guide->lstOption()->item(0)->setCheckState(Qt::Checked);
        painted(e);
        painted(guide);
        state.ResumeTiming();
        guide->cmdNext()->click();
        painted(e);
        painted(guide);
    }
    guide->hide();
}
BENCHMARK(BM_Wizard_NextAfterChoice)
    ->Arg(5000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// OK in Select Format, alternating between the first two formats.
void BM_SelectFormat(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    frmMain* e = openedShaped(n);
    int pick = 0;
    for (auto _ : state) {
        pick = 1 - pick;
        QTimer::singleShot(0, [pick] {
            auto* dialog = FormRegistry::Find<FormatsDialog>(QStringLiteral("FormatsDialog"));
            if (!dialog) return;
            dialog->formatsList()->setCurrentRow(pick);
            dialog->OKButton()->click();
        });
        e->mnuSelectFormat_Click();
        painted(e);
    }
}
BENCHMARK(BM_SelectFormat)->Arg(5000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Save(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    frmMain* e = openedShaped(n);
    sDocumentFilePath = g_dir->filePath(QStringLiteral("saved%1.kv3Doc").arg(n));
    for (auto _ : state) {
        e->bSaved = false;
        if (!e->mnuFileSave_Click()) state.SkipWithError("not saved");
        painted(e);
    }
}
BENCHMARK(BM_Save)->Arg(5000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(10);

// libxml2's own save of the same document, what BM_Save is measured against.
void BM_Save_Libxml2(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    QFile file(bench::ShapedDocument(QDir(g_dir->path()), n));
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    xmlDocPtr doc =
        xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr, 0);
    if (!doc) {
        state.SkipWithError("not read");
        return;
    }
    const QByteArray out = g_dir->filePath(QStringLiteral("libxml%1.kv3Doc").arg(n)).toLocal8Bit();
    for (auto _ : state)
        if (xmlSaveFile(out.constData(), doc) < 0) state.SkipWithError("not saved");
    xmlFreeDoc(doc);
}
BENCHMARK(BM_Save_Libxml2)->Arg(5000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    if (!bench::SetUpEditorBench(dir.path(), true)) return 1;
    FormRegistry::Register(QStringLiteral("frmWiz"), [] { return new frmWiz(); });
    RegisterEditorDialogs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
