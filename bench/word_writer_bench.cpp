// Generating the Word document of a long specification: 5,000 paragraphs of
// every level, read from the saved file, written as a numbered .docx in the
// temporary folder and handed to the desktop (here a launcher that only
// records). The whole generation must stay well under half a second.
#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/wordout/clXML2Word.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/settings/Settings.h"
#include "platform/shell/Shell.h"
#include "platform/shell/ShellLauncher.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

namespace {

// Stands in for the desktop shell: every query and launch reports success. OpenUrl deletes the
// local file it is handed and counts the call, so generated documents do not pile up across
// iterations.
class RecordingLauncher : public korvel::shell::ShellLauncher {
public:
    bool HasAssociatedProgram(const QString&) override { return true; }
    bool OpenUrl(const QUrl& url) override {
        QFile::remove(url.toLocalFile());
        ++opened;
        return true;
    }
    bool OpenWith(const QString&, const QString&, QWidget*) override { return true; }
    bool StartDetached(const QString&, const QStringList&, const QString&, QString*) override {
        return true;
    }
    int opened = 0;
};

// Writes &amp; in the text so the ampersand is read back as an entity. Every 17th paragraph is
// unselected; for example, P17 and P34 get Selected 0.
QString specification(int paragraphs) {
    QString body;
    // An outline that goes down to level 5 and back, as long specifications do.
    const int pattern[] = {1, 2, 3, 3, 4, 5, 5, 4, 3, 2, 3, 2};
    for (int i = 1; i <= paragraphs; ++i) {
        // Levels cycle through twelve entries: P1 is level 1, P6 and P7 are level 5, and P13
        // starts the cycle again at level 1.
        const int level = pattern[(i - 1) % 12];
        body += QStringLiteral("<Paragraph ID=\"P%1\" Level=\"%2\" Selected=\"%3\"><Text>The "
                               "fire alarm control panel shall provide clause %1 with its "
                               "supervised circuits &amp; zones.</Text></Paragraph>\n")
                    .arg(i)
                    .arg(level)
                    .arg(i % 17 == 0 ? QStringLiteral("0") : QStringLiteral("1"));
    }
    return QStringLiteral("<?xml version=\"1.0\"?>\n<KorvelDocument><DocumentProperties>"
                          "<Name>KV200</Name><Header>SECTION 16721 - FIRE ALARM SYSTEMS</Header>"
                          "<Footer>16721</Footer><SpecTitle DisplayName=\"Fire Alarm\"/>"
                          "<ProjectName DisplayName=\"Project Name\">Harbour Hall</ProjectName>"
                          "</DocumentProperties><DocumentBody>") +
           body + QStringLiteral("</DocumentBody></KorvelDocument>\n");
}

void GenerateWordDocument(benchmark::State& state) {
    const int paragraphs = static_cast<int>(state.range(0));
    // Output and settings each get their own temporary folder. TMPDIR points at the first, so the
    // generated file is written there, and both folders are removed when the function returns.
    QTemporaryDir folder;
    QTemporaryDir settings;
    korvel::SetSettingsFolder(settings.path());
    qputenv("TMPDIR", QFile::encodeName(folder.path()));
    // The sample program folder is copied next to the executables.
    korvel::sLocalePath = QCoreApplication::applicationDirPath() + QStringLiteral("/Locales/USA");
    // Any message box is answered with 1 at once, so generation never waits on a dialog.
    korvel::SetMsgBoxResponder([](const korvel::MsgBoxCall&) { return 1; });
    // The master formats are read from sLocalePath, so it is set first. If they cannot be read,
    // the benchmark is skipped before the source file is written.
    if (!korvel::fnCreateMasterFormats()) {
        state.SkipWithError("master formats not readable");
        return;
    }
    auto launcher = std::make_shared<RecordingLauncher>();
    // The launcher is installed before the loop so that Execute's hand-off to the desktop reaches
    // RecordingLauncher. It is reset, and the responder cleared, after the loop so later code sees
    // the defaults again.
    korvel::shell::Shell::SetLauncher(launcher);

    const QString source = folder.filePath(QStringLiteral("spec.kv3Doc"));
    QFile file(source);
    file.open(QIODevice::WriteOnly);
    file.write(specification(paragraphs).toUtf8());
    file.close();

    for (auto _ : state) {
        // A new writer is created per iteration so no state carries over between runs. A false
        // return from Execute marks the benchmark as failed.
        korvel::clXML2Word writer;
        writer.setXMLFile(source);
        if (!writer.Execute()) state.SkipWithError("nothing written");
    }
    state.SetItemsProcessed(state.iterations() * paragraphs);
    korvel::shell::Shell::ResetLauncher();
    korvel::ClearMsgBoxResponder();
}
BENCHMARK(GenerateWordDocument)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // offscreen is set only when QT_QPA_PLATFORM is empty, so a platform chosen by the caller is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
