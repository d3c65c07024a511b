/*
 * Exercises the datasheet dialog, which opens a sheet named by its Tag either from the internet,
 * by putting sDatasheetPath in front of it, or from a mounted CD. The fixture sends shell opens to
 * a PeekingRecorder, which lists PDF as an associated type. It replaces the volume list through
 * FileSystemObject's volume source, and TearDown restores both. Each test loads a fresh dialog
 * through loadDialog, presses OK or Cancel, then checks what the recorder saw, the dialog's
 * message and whether the dialog stayed loaded. The last two tests reach the dialog indirectly: a
 * zero-delay timer catches it as the active modal widget and cancels it.
 */
#include "StartFixture.h"

#include "app/start/frmDatasheet.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/shell/Shell.h"
#include "support/ShellRecorder.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace korvel::test {
namespace {

using fso::FileSystemObject;
using fso::Volume;

// Records what opens, and what the dialog's message said at that moment.
class PeekingRecorder : public ShellRecorder {
public:
    // Runs the peek callback before passing the open on, so a test can read the dialog's message
    // at the moment of the open, before OK closes the dialog.
    bool OpenUrl(const QUrl& url) override {
        if (peek) peek();
        return ShellRecorder::OpenUrl(url);
    }
    // Empty unless a test sets it; the CD search test sets it for each case and clears it
    // afterwards, so a callback that refers to a finished iteration's locals is never run.
    std::function<void()> peek;
};

class DatasheetDialogTest : public StartWindowTest {
protected:
    void SetUp() override {
        StartWindowTest::SetUp();
        recorder->associatedTypes.insert(QStringLiteral("application/pdf"));
        // Installs the shared recorder as the shell's launcher, so every open the dialog makes
        // lands in recorder->opened; ResetLauncher in TearDown undoes this.
        shell::Shell::SetLauncher(recorder);
    }
    void TearDown() override {
        // Drops the volume list set by drives(), so the next test does not inherit it.
        FileSystemObject::ClearVolumeSource();
        shell::Shell::ResetLauncher();
        StartWindowTest::TearDown();
    }
    // Makes a new dialog on every call, with Tag set before Load runs; the QPointer turns null if
    // a closed dialog is destroyed, so later checks can tell.
    frmDatasheet* loadDialog(const QString& tag) {
        dialog = new frmDatasheet();
        dialog->Tag = tag;
        EXPECT_TRUE(dialog->Load());
        return dialog;
    }
    // A disc's mount folder with the datasheet on it, or an empty one.
    QString disc(const QString& name, bool withSheet) {
        // Each name gets its own folder under media/, so several volumes can be set up side by
        // side; mkpath succeeds when the folder already exists.
        const QString root = path(QStringLiteral("media/") + name);
        QDir().mkpath(root);
        if (withSheet) WriteFile(root + QStringLiteral("/KV200.pdf"), "%PDF-1.4\n%%EOF\n");
        return root;
    }
    void drives(std::vector<Volume> volumes) {
        // The lambda captures the vector by value, so it owns a copy that outlives the argument;
        // each call replaces the previous source.
        FileSystemObject::SetVolumeSource([volumes] { return volumes; });
    }

    std::shared_ptr<PeekingRecorder> recorder = std::make_shared<PeekingRecorder>();
    QPointer<frmDatasheet> dialog;
};

TEST_F(DatasheetDialogTest, OpensWithTheStringTableTextsAndInternetChosen) {
    loadDialog(QStringLiteral("KV200.pdf"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Datasheet Wizard"));
    EXPECT_EQ(dialog->lblStatus()->text(), QStringLiteral("Unable to find the datasheet locally!"));
    EXPECT_EQ(dialog->optInternet()->text(), QStringLiteral("Retrieve from internet"));
    EXPECT_EQ(dialog->optCD()->text(),
              QStringLiteral("Retrieve from Engineer's Technical Reference CD"));
    EXPECT_EQ(dialog->OKButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog->CancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(dialog->optInternet()->isChecked());
    EXPECT_TRUE(dialog->lblMessage()->text().isEmpty());
    EXPECT_EQ(dialog->size(), QSize(294, 176));
    EXPECT_EQ(dialog->Frame1()->geometry(), QRect(8, 24, 281, 89));
    EXPECT_EQ(dialog->optCD()->geometry(), QRect(16, 48, 257, 33));
    EXPECT_EQ(dialog->OKButton()->geometry(), QRect(120, 144, 81, 25));
    EXPECT_EQ(dialog->CancelButton()->geometry(), QRect(208, 144, 81, 25));

    // Choosing CD shows the insert prompt, and going back to Internet clears it, so the message
    // follows the chosen option.
    QTest::mouseClick(dialog->optCD(), Qt::LeftButton);
    EXPECT_TRUE(dialog->optCD()->isChecked());
    EXPECT_EQ(dialog->lblMessage()->text(), QStringLiteral("Please Insert the CD to the Drive"));
    QTest::mouseClick(dialog->optInternet(), Qt::LeftButton);
    EXPECT_TRUE(dialog->lblMessage()->text().isEmpty());

    // Cancel unloads the dialog without any shell call.
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->IsLoaded());
    EXPECT_TRUE(recorder->nothingHappened());
}

TEST_F(DatasheetDialogTest, InternetOpensThePrefixedNameAndCloses) {
    // The prefix ends in a slash and the Tag is appended to it unchanged, which gives the single
    // URL checked below.
    sDatasheetPath = QStringLiteral("https://datasheets.korvel.example/usa/");
    loadDialog(QStringLiteral("KV200.pdf"));
    QTest::mouseClick(dialog->OKButton(), Qt::LeftButton);
    ASSERT_EQ(recorder->opened.size(), 1u);
    EXPECT_EQ(recorder->opened[0],
              QUrl(QStringLiteral("https://datasheets.korvel.example/usa/KV200.pdf")));
    EXPECT_FALSE(dialog->IsLoaded());

    // Nothing to open: the dialog closes all the same.
    recorder->opened.clear();
    // With both the prefix and the Tag empty there is nothing to open, yet OK still unloads the
    // dialog.
    sDatasheetPath.clear();
    loadDialog(QString());
    dialog->OKButton_Click();
    EXPECT_TRUE(recorder->nothingHappened());
    EXPECT_FALSE(dialog->IsLoaded());
}

TEST_F(DatasheetDialogTest, CdWithoutANameDoesNothing) {
    // A ready CD holds the sheet, but with an empty Tag there is no name to look for, so OK opens
    // nothing and the dialog stays with the insert prompt.
    drives({{disc("cdrom", true), QStringLiteral("iso9660"), QStringLiteral("/dev/sr0"), true}});
    loadDialog(QString());
    dialog->optCD()->click();
    dialog->OKButton_Click();
    EXPECT_TRUE(recorder->nothingHappened());
    EXPECT_TRUE(dialog->IsLoaded());
    EXPECT_EQ(dialog->lblMessage()->text(), QStringLiteral("Please Insert the CD to the Drive"));
}

TEST_F(DatasheetDialogTest, CdSearchGoesThroughTheReadyCdDrives) {
    // The message that every case which opens nothing must end with.
    const QString notFound = QStringLiteral("Can not find the datasheet on CD drive(s)");
    const struct {
        const char* label;
        std::vector<Volume> volumes;
        QString opened;      // empty: nothing opens and the dialog stays
        QString messageThen; // the message when the file opened
    } cases[] = {
        {"no drive", {}, {}, {}},
        {"no CD drive",
         {{disc("disk", true), QStringLiteral("ext4"), QStringLiteral("/dev/sda1"), true}},
         {},
         {}},
        // A drive without a disc is named but not searched, even where its
        // folder holds the file.
        {"drive without a disc",
         {{disc("empty drive", true), QString(), QStringLiteral("/dev/sr0"), false}},
         {},
         {}},
        {"disc without the datasheet",
         {{disc("other", false), QStringLiteral("udf"), QStringLiteral("/dev/sr0"), true}},
         {},
         {}},
        {"second of two drives",
         {{disc("first", false), QStringLiteral("iso9660"), QStringLiteral("/dev/sr0"), true},
          {disc("disk", true), QStringLiteral("ext4"), QStringLiteral("/dev/sda1"), true},
          {disc("second", true), QStringLiteral("iso9660"), QStringLiteral("/dev/sr1"), true}},
         path(QStringLiteral("media/second/KV200.pdf")),
         QStringLiteral("Searching...  sr0 Drive  sr1 Drive")},
    };
    // Each case installs its volume list and a fresh dialog. In the last case the search passes
    // /dev/sr0, which lacks the sheet, skips the disk at /dev/sda1 although it holds one, and
    // opens the copy on /dev/sr1; the peek shows that both CD drives were named in the message by
    // then.
    for (const auto& c : cases) {
        drives(c.volumes);
        recorder->opened.clear();
        loadDialog(QStringLiteral("KV200.pdf"));
        QString messageThen;
        // Captures by reference; this is sound because peek is reset at the end of each iteration,
        // before messageThen goes out of scope.
        recorder->peek = [&] { messageThen = dialog->lblMessage()->text(); };
        dialog->optCD()->click();
        QTest::mouseClick(dialog->OKButton(), Qt::LeftButton);
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(recorder->nothingHappened()) << c.label;
            // Stops this case if the dialog was destroyed, before the lines below dereference it.
            ASSERT_TRUE(dialog) << c.label;
            EXPECT_TRUE(dialog->IsLoaded()) << c.label;
            EXPECT_EQ(dialog->lblMessage()->text(), notFound) << c.label;
            // Unloads the dialog that was left open, so the next case starts with a fresh one.
            dialog->Unload();
        } else {
            ASSERT_EQ(recorder->opened.size(), 1u) << c.label;
            EXPECT_EQ(recorder->opened[0].toLocalFile(), c.opened) << c.label;
            EXPECT_EQ(messageThen, c.messageThen) << c.label;
            // The dialog counts as closed whether it was destroyed or only unloaded.
            EXPECT_TRUE(!dialog || !dialog->IsLoaded()) << c.label;
        }
        recorder->peek = nullptr;
    }
}

TEST_F(DatasheetDialogTest, AMissingLocalDatasheetOffersTheDialog) {
    start();
    // Only here.pdf exists, so the local prefix opens it directly, while gone.pdf, in an existing
    // or a missing folder, is offered through the dialog.
    WriteFile(path(QStringLiteral("sheets/here.pdf")), "%PDF-1.4\n%%EOF\n");
    const struct {
        const char* label;
        QString prefix;
        QString name;
        bool offered;
    } cases[] = {
        {"an address", QStringLiteral("https://datasheets.korvel.example/usa/"),
         QStringLiteral("KV200.pdf"), false},
        {"a local file", path(QStringLiteral("sheets/")), QStringLiteral("here.pdf"), false},
        {"a missing local file", path(QStringLiteral("sheets/")), QStringLiteral("gone.pdf"), true},
        {"a missing folder", path(QStringLiteral("no sheets/")), QStringLiteral("gone.pdf"), true},
    };
    for (const auto& c : cases) {
        sDatasheetPath = c.prefix;
        recorder->opened.clear();
        QString offeredTag;
        bool offered = false;
        // OpenDatasheetOrOffer shows the dialog modally, so the check has to run inside the modal
        // loop. The zero-delay timer fires there, records the Tag and cancels so the call returns.
        // When nothing is shown, the timer fires later and finds no modal widget.
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<frmDatasheet*>(QApplication::activeModalWidget())) {
                offered = true;
                offeredTag = d->Tag;
                d->CancelButton_Click();
            }
        });
        frmDatasheet::OpenDatasheetOrOffer(c.name, form);
        // Lets a pending timer fire now, so it cannot reach into the next case.
        QApplication::processEvents();
        EXPECT_EQ(offered, c.offered) << c.label;
        if (c.offered) {
            EXPECT_EQ(offeredTag, c.name) << c.label;
            EXPECT_TRUE(recorder->opened.empty()) << c.label;
        } else {
            EXPECT_EQ(recorder->opened.size(), 1u) << c.label;
        }
    }
}

// Cell (3, 0) is the Datasheet cell of a panel whose sheet is absent from the missing folder, so
// clicking it offers the dialog with that file as Tag; afterwards the cell still shows the second
// datasheet picture.
TEST_F(DatasheetDialogTest, TheStartWindowsDatasheetCellOffersItForAMissingFile) {
    start();
    sDatasheetPath = path(QStringLiteral("no sheets/"));
    QString offeredTag;
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<frmDatasheet*>(QApplication::activeModalWidget())) {
            offeredTag = d->Tag;
            d->CancelButton_Click();
        }
    });
    clickCell(3, 0);
    EXPECT_EQ(offeredTag, QStringLiteral("KV200-datasheet.pdf"));
    EXPECT_EQ(pictureAt(3, 0), form->ImgDatasheet()->Item(1));
}

} // namespace
} // namespace korvel::test
