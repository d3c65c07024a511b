/*
 * Runs the update of the rows checked in the grid: for each, the package the server document names
 * is downloaded, checked against the signed listing, acted on by its Action letter, and its
 * version is written to the local document. RunUpdate drives each row through fnDownload, fnUpdate
 * and fnUpdateNimbrelLocalXML and stops a row at the first step that returns false. fnDownload
 * stores the listed entry in m_listed and clears m_bStored; RetrieveFile starts the request, and
 * Inet1_StateChanged streams the answer into a temporary file and sets m_bStored only when size
 * and hash match m_listed. Each step catches its own errors, shows them in a message box and
 * returns false.
 */
#include "updater/frmMain.h"

#include "platform/common/AppPath.h"
#include "platform/common/Error.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/ImageList.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/EndProgram.h"
#include "platform/inet/Inet.h"
#include "platform/shell/ExecuteFile.h"
#include "platform/shell/Shell.h"
#include "platform/winapi/TopLevelWindows.h"
#include "platform/xml/XmlLoading.h"
#include "platform/zip/ZipArchive.h"
#include "updater/InterruptedWork.h"
#include "updater/ManifestText.h"
#include "updater/TransferDeadlines.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <limits>

namespace korvel::nimbrel {
namespace {

// Bytes asked of Inet1 per read; reading stops at the first chunk shorter than this.
constexpr int kChunkSize = 512;

// Ends in a slash so a file name can be appended directly.
QString programFolder() {
    return AppPath() + QLatin1Char('/');
}

// Thrown when a row's id names no entry in the server document.
Error missingEntry() {
    return Error(errors::ObjectNotSet,
                 QStringLiteral("Object variable or With block variable not set"),
                 QStringLiteral("Nimbrel"));
}

// Accepts any number text and rounds it, e.g. " 12.5 " becomes 13; text that is not a number
// throws a type mismatch, and a value outside the int range throws an overflow, so the result
// always fits an int.
long long wholeNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw Error(errors::TypeMismatch, QStringLiteral("Type mismatch"),
                    QStringLiteral("Nimbrel"));
    if (value > static_cast<double>(std::numeric_limits<int>::max()) ||
        value < static_cast<double>(std::numeric_limits<int>::min()))
        throw Error(errors::Overflow, QStringLiteral("Overflow"), QStringLiteral("Nimbrel"));
    return qRound64(value);
}

// A file that is already absent is no error; one that exists but cannot be removed throws.
void deleteFile(const QString& path) {
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw Error(75, QStringLiteral("Path/File access error: %1").arg(path),
                    QStringLiteral("Nimbrel"));
}

// Where a package unpacks: the program folder, a folder below it, or a full
// path. A folder meant to be below the program folder stays below it, whatever
// ".." steps the server wrote; any other text would be taken relative to the
// folder the program was started in, or by Qt as a resource, and is refused.
QString targetFolder(const QString& pathToInstall) {
    // An empty setting means the program folder itself.
    if (pathToInstall.isEmpty()) return AppPath();
    QString path = pathToInstall;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The leading backslash is tested on the text as written: with it the folder lies below the
    // program folder; without it the converted text must begin with '/' to count as a full path.
    if (!pathToInstall.startsWith(QLatin1Char('\\'))) {
        if (!path.startsWith(QLatin1Char('/')))
            throw Error(76,
                        QStringLiteral("The folder to install in, %1, is neither a full path nor "
                                       "a folder below the program folder beginning with \"\\\".")
                            .arg(pathToInstall),
                        QStringLiteral("Nimbrel"));
        return QDir::cleanPath(path);
    }
    const QString root = QDir::cleanPath(AppPath());
    // For example "\Data\..\..\Other" cleans to a folder beside the program folder and is refused;
    // "\Data" becomes the program folder followed by "/Data".
    const QString below = QDir::cleanPath(root + path);
    // Comparing against root plus '/' keeps a sibling such as the program folder's name followed
    // by "Old" from passing as below it.
    if (below != root && !below.startsWith(root + QLatin1Char('/')))
        throw Error(
            76,
            QStringLiteral("Path not found: %1 is not below the program folder").arg(pathToInstall),
            QStringLiteral("Nimbrel"));
    return below;
}

// A package unpacked into the program folder may bring the programs under
// their own names, never beside them under the same name in other letter
// case, where the system would take one for the other.
void refuseProgramNameVariants(const QString& package, const QString& target) {
    // Packages unpacked anywhere else are not checked.
    if (QDir::cleanPath(target) != QDir::cleanPath(AppPath())) return;
    zip::ZipArchive archive;
    archive.setArchivePath(package);
    archive.Open();
    static const char* const programs[] = {"KorvelV3", "nimbrel", "NimbrelRename", "NimbrelNew"};
    for (QString name : archive.EntryNames()) {
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Only the first part of each entry counts, so "NIMBREL/readme.txt" is refused, while
        // "nimbrel/readme.txt" and "docs/nimbrel" pass.
        const QString top = name.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(0);
        for (const char* program : programs)
            if (top.compare(QLatin1String(program), Qt::CaseInsensitive) == 0 &&
                top != QLatin1String(program))
                throw Error(52,
                            QStringLiteral("The package is refused: it holds %1, the program %2 "
                                           "in other letter case.")
                                .arg(top, QLatin1String(program)),
                            QStringLiteral("Nimbrel"));
    }
}

// Starts a program of the update; one that cannot be started is a failure
// of the install, reported like any other.
void startProgram(const QString& program, const QStringList& arguments, const QString& folder) {
    QString error;
    // The shell's own error text is shown when it gives one.
    if (!shell::Shell::StartDetached(program, arguments, &error, folder))
        throw Error(errors::FileNotFound,
                    QStringLiteral("%1 cannot be started: %2")
                        .arg(QDir::toNativeSeparators(program),
                             error.isEmpty() ? QStringLiteral("File not found") : error),
                    QStringLiteral("Nimbrel"));
}

} // namespace

// A row is taken only when column 6 holds an id, column 0 shows the first picture of ImageList1,
// and the id is not in m_unvouched; a close requested during the run ends the loop after the
// current row.
void frmMain::RunUpdate() {
    // Message boxes and event processing during the run can destroy the form, which the guarded
    // pointer reveals afterwards.
    QPointer<frmMain> self(this);
    m_runningUpdate = true;
    fg->setEnabled(false);
    cmdUpdate->setEnabled(false);
    lblstatus->setText(QStringLiteral("Please wait..."));

    const int rows = fg->Rows();
    int chosen = 0;
    int failed = 0;
    for (int row = 0; row < rows && !m_closeAfterRun; ++row) {
        fg->setRow(row);
        fg->setCol(0);
        const QString id = fg->TextMatrix(row, 6);
        if (id.isEmpty() || fg->CellPicture() != ImageList1->Item(1) || m_unvouched.contains(id))
            continue;
        ++chosen;
        // Counting the failure first means a row that stops at any step stays counted; with three
        // rows chosen and one download failing, the label reads "1 of 3 updates failed".
        ++failed; // until the row's version is recorded

        fg->setCol(5);
        fg->setText(QStringLiteral("Downloading..."));
        ShowProgressOverStatusCell();
        pbar->setValue(0);
        pbar->show();

        // A failed step leaves its text in the row's Status cell and moves on to the next row.
        if (!fnDownload(id)) {
            fg->setTextMatrix(row, 5, QStringLiteral("Download is unsuccessfull"));
            pbar->hide();
            continue;
        }
        fg->setTextMatrix(row, 5, QStringLiteral("Updating..."));
        pbar->setValue(0);
        // The row's Status cell is made current again before the update step.
        fg->setRow(row);
        fg->setCol(5);
        if (!fnUpdate(id)) {
            fg->setTextMatrix(row, 5, QStringLiteral("Update is unsuccessfull"));
            pbar->hide();
            continue;
        }
        if (fnUpdateNimbrelLocalXML(id)) {
            fg->setTextMatrix(row, 5, QStringLiteral("File is updated successfully."));
            pbar->hide();
            // Only here is a row counted as done, after its version has been saved.
            --failed;
        }
    }
    // The form was destroyed during the run, so none of its controls may be touched.
    if (!self) return;
    if (failed == 0)
        lblstatus->setText(QStringLiteral("Update is completed."));
    else
        lblstatus->setText(QStringLiteral("%1 of %2 updates failed: see the Status column.")
                               .arg(failed)
                               .arg(chosen));
    cmdUpdate->setText(QStringLiteral("Exit"));
    cmdUpdate->setEnabled(true);
    fg->setEnabled(true);
    m_runningUpdate = false;
    // A close asked for while the update ran is carried out now that the run is over.
    if (m_closeAfterRun) Unload();
}

void frmMain::ShowProgressOverStatusCell() {
    // The grid's cell coordinates serve as window coordinates, which puts the
    // bar along the lower edge inside the Status cell.
    const double barHeight = 75;
    // Cell positions are in twips and are converted to pixels; the bar is 75 twips high.
    pbar->setGeometry(Twips::ToPixelsX(fg->CellLeft() + 50),
                      Twips::ToPixelsY(fg->CellTop() + fg->CellHeight() + barHeight / 2),
                      Twips::ToPixelsX(fg->CellWidth()), Twips::ToPixelsY(barHeight));
    // Raised so the grid does not draw over it.
    pbar->raise();
}

bool frmMain::fnDownload(const QString& id) {
    try {
        const xml::Node entry = m_xmlServerDoc.nodeFromID(id);
        if (fnIsNodeNothing(entry)) throw missingEntry();
        const QString fileName = RequiredChildText(entry, QStringLiteral("FileName"));
        // Size is read in kilobytes and passed on as such to RetrieveFile.
        const long long size = wholeNumber(RequiredChildText(entry, QStringLiteral("Size")));
        // The name comes from the server and becomes a file of the program
        // folder: it may name no other folder and none of the program's own.
        CheckPlainFileName(fileName);
        // The listing is keyed by file name; a name it does not hold is refused before any request
        // is made.
        const auto listed = m_listing.packages.constFind(fileName);
        if (listed == m_listing.packages.cend())
            throw Error(52,
                        QStringLiteral("The server's signed listing does not vouch for %1, so it "
                                       "was not downloaded.")
                            .arg(fileName),
                        QStringLiteral("Nimbrel"));
        // The listed size and hash are kept for RetrieveFile and Inet1_StateChanged to check the
        // answer against.
        m_listed = *listed;
        // Cleared first so a package stored for an earlier row cannot count for this one.
        m_bStored = false;
        const QString folder = programFolder();
        RetrieveFile(m_sBaseURL + fileName, folder, size);
        // Success needs both a committed answer and the file present in the program folder.
        return m_bStored && QFileInfo(folder + fileName).isFile();
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e) + QStringLiteral(" in fnDownload"));
        return false;
    }
}

void frmMain::RetrieveFile(const QString& url, const QString& folder, long long sizeKB) {
    try {
        // A size of 300 gives a bar maximum of 307200; zero or less is refused, and one whose byte
        // count exceeds the int range throws an overflow.
        if (sizeKB < 1)
            throw Error(380, QStringLiteral("Invalid property value"), QStringLiteral("Nimbrel"));
        if (sizeKB * 1024 > std::numeric_limits<int>::max())
            throw Error(errors::Overflow, QStringLiteral("Overflow"), QStringLiteral("Nimbrel"));
        pbar->setMaximum(static_cast<int>(sizeKB * 1024));
        // The local name is the text after the last '/' of the URL, placed in the given folder.
        m_sDownloadFile = folder + url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
        // A body longer than the listed size is cut off as it arrives.
        Inet1->setMaximumBodySize(qMax<qint64>(m_listed.size, 1));
        Inet1->setDeadline(PackageDeadlineMs(m_listed.size));
        Inet1->Execute(url, QStringLiteral("GET"));
        // Errors here are shown but not passed on, so fnDownload sees m_bStored still false.
        Inet1->WaitForEnd();
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e) + QStringLiteral(" in RetrieveFile"));
    }
}

void frmMain::Inet1_StateChanged(int state) {
    // processEvents inside the read loop can deliver another state change; m_bBusy makes such a
    // nested call only update the status label.
    if (!m_bBusy) {
        m_bBusy = true;
        if (state == inet::icResponseReceived) {
            Inet1->WaitForEnd();
            // Only a complete answer with status 200 is a package; the chunks
            // go straight to a temporary file beside the package, which takes
            // the package's place only when size and hash match the listing.
            const bool complete = !Inet1->TransferFailed();
            const int status = Inet1->ResponseCode();
            QSaveFile out(m_sDownloadFile);
            // When the answer is not usable, the chunks are still read, counted and hashed, but
            // nothing is written.
            bool writing = status == 200 && complete && out.open(QIODevice::WriteOnly);
            QCryptographicHash hash(QCryptographicHash::Sha256);
            m_nReceived = 0;
            QByteArray chunk;
            do {
                QCoreApplication::processEvents();
                chunk = Inet1->GetChunk(kChunkSize);
                if (chunk.isEmpty()) break;
                m_nReceived += chunk.size();
                hash.addData(chunk);
                // One short write stops writing for the rest of the answer.
                writing = writing && out.write(chunk) == chunk.size();
                pbar->setValue(
                    static_cast<int>(qMin<long long>(fnBufferUBound(), pbar->maximum())));
            } while (chunk.size() == kChunkSize);
            Inet1->Cancel();
            // With a listed size of 1000 bytes, 1000 bytes with the listed hash replace the
            // package; 999 bytes discard the temporary file and leave any existing file untouched.
            if (writing && m_nReceived == m_listed.size && hash.result() == m_listed.sha256)
                m_bStored = out.commit();
            else
                out.cancelWriting();
            m_nReceived = 0;
        }
        m_bBusy = false;
    }
    lblstatus->setText(fnInetStateText(state));
}

// Index of the last byte received: 512 bytes give 511, none gives -1; the progress bar takes it
// capped at its maximum.
long long frmMain::fnBufferUBound() const {
    return m_nReceived - 1;
}

// Maps the transfer states 0 to 12 to text for the status label; any other number is shown as
// unknown.
QString frmMain::fnInetStateText(int state) {
    switch (state) {
    case 0:
        return QStringLiteral("No state information is available.");
    case 1:
        return QStringLiteral("Looking up the IP address for the remote server.");
    case 2:
        return QStringLiteral("Found the IP address for the remote server.");
    case 3:
        return QStringLiteral("Connecting to the remote server.");
    case 4:
        return QStringLiteral("Connected to the remote server.");
    case 5:
        return QStringLiteral("Requesting information from the remote server.");
    case 6:
        return QStringLiteral("The request was sent successfully to the remote server.");
    case 7:
        return QStringLiteral("Receiving a response from the remote server.");
    case 8:
        return QStringLiteral("The response was received successfully from the ") +
               QStringLiteral("remote server.");
    case 9:
        return QStringLiteral("Disconnecting from the remote server.");
    case 10:
        return QStringLiteral("Disconnected from the remote server.");
    case 11:
        return QStringLiteral("An error has occurred while communicating with the ") +
               QStringLiteral("remote server.");
    case 12:
        return QStringLiteral("The request was completed, all data has been received.");
    default:
        return QStringLiteral("Unknown state: ") + QString::number(state);
    }
}

// Reads the entry's five required fields, shows its message, asks the user to close the named
// application and asks its window to close if one with that title is still found, then acts by the
// Action letter, compared in exact case; any other letter returns false.
bool frmMain::fnUpdate(const QString& id) {
    try {
        const xml::Node entry = m_xmlServerDoc.nodeFromID(id);
        if (fnIsNodeNothing(entry)) throw missingEntry();
        const QString fileName = RequiredChildText(entry, QStringLiteral("FileName"));
        const QString action = RequiredChildText(entry, QStringLiteral("Action"));
        const QString message = RequiredChildText(entry, QStringLiteral("Message"));
        const QString application = RequiredChildText(entry, QStringLiteral("ApplicationToClose"));
        const QString pathToInstall = RequiredChildText(entry, QStringLiteral("PathtoInstall"));
        CheckPlainFileName(fileName);

        if (!message.isEmpty()) MsgBox(message, vbInformation);
        if (!application.isEmpty()) {
            MsgBox(QStringLiteral("Before starting the update process,") + QLatin1Char('\n') +
                       QStringLiteral("Make sure you closed ") + application + QLatin1Char('\n') +
                       QStringLiteral("then click on OK to continue!"),
                   vbOKOnly);
            if (fnIsApplicationOpen(application)) {
                CloseApplicationWindow(application);
                QCoreApplication::processEvents();
            }
        }
        const QString target = targetFolder(pathToInstall);
        const QString package = programFolder() + fileName;

        if (action == QLatin1String("E")) {
            refuseProgramNameVariants(package, target);
            // "E" unpacks the package into the target folder and deletes it.
            if (!ExtractFile(fileName, target)) return false;
            deleteFile(package);
            return true;
        }
        if (action == QLatin1String("R")) {
            (void)fnExecuteFile(package, shell::SW_SHOWNORMAL, this);
            return true;
        }
        if (action == QLatin1String("X")) {
            // Only the copy this package brings may replace the utility.
            RemoveNewCopies();
            QFile::remove(AppPath() + QLatin1Char('/') + kReplacementRecord);
            refuseProgramNameVariants(package, target);
            if (!ExtractFile(fileName, target)) return false;
            // A replacement that goes no further leaves no new copy behind
            // for a rename program started later to put in place unrecorded.
            try {
                // None, or two that differ only in letter case, is no new copy.
                const QStringList copies = NewCopies();
                // Exactly one new copy, present as a file, is required.
                if (copies.size() != 1 || !QFileInfo(copies.front()).isFile()) {
                    RemoveNewCopies();
                    return false;
                }
                // The version is recorded at the next start, once the rename
                // program has put the new copy in place; until then the
                // record says which copy that is.
                WriteReplacementRecord(id, AttributeText(entry, QStringLiteral("Version")),
                                       copies.front());
                // The rename program is found in the program folder whatever its letter case.
                startProgram(FindFileIgnoringCase(AppPath(), QStringLiteral("NimbrelRename")), {},
                             AppPath());
            } catch (...) {
                QFile::remove(AppPath() + QLatin1Char('/') + kReplacementRecord);
                for (const QString& copy : NewCopies())
                    QFile::remove(copy);
                throw;
            }
            // The caller is not started again: the rename program finishes
            // the exchange, and the user starts the main program after it.
            EndProgram();
        }
        if (action == QLatin1String("S")) {
            // The DLL name is the package name without its last four characters, so "codec.zip"
            // registers "codec.dll" in the target folder; shorter names are refused.
            if (fileName.size() < 4)
                throw Error(errors::InvalidProcedureCall,
                            QStringLiteral("Invalid procedure call or argument"),
                            QStringLiteral("Nimbrel"));
            refuseProgramNameVariants(package, target);
            if (!ExtractFile(fileName, target)) return false;
            const QString dll = target + QLatin1Char('/') + fileName.left(fileName.size() - 4) +
                                QStringLiteral(".dll");
            if (!QFileInfo(dll).isFile()) return false;
            // regsvr32 runs silently and detached: its result is not awaited before the package is
            // deleted.
            startProgram(QStringLiteral("regsvr32"), {QStringLiteral("/s"), dll}, target);
            deleteFile(package);
            return true;
        }
        return false;
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e) + QStringLiteral(" in fnUpdate"));
        return false;
    }
}

// Writes the server entry's Version attribute for the id into the local document and saves it; an
// id the server document lacks returns false without a message.
bool frmMain::fnUpdateNimbrelLocalXML(const QString& id) {
    try {
        const xml::Node entry = m_xmlServerDoc.nodeFromID(id);
        if (fnIsNodeNothing(entry)) return false;
        const QString version = AttributeText(entry, QStringLiteral("Version"));
        SetLocalVersion(m_xmlLocalDoc, id, version);
        m_xmlLocalDoc.save(m_sLocalXMLPath);
        return true;
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e) + QStringLiteral(" in fnUpdateNimbrelLocalXML"));
        return false;
    }
}

// Whether a top-level window with this title exists, as TopLevelWindows judges it.
bool frmMain::fnIsApplicationOpen(const QString& title) {
    return winapi::TopLevelWindows::Exists(title);
}

// Asks the window with this title to close; the call does not wait for it to go.
void frmMain::CloseApplicationWindow(const QString& title) {
    winapi::TopLevelWindows::RequestClose(title);
}

} // namespace korvel::nimbrel
