#pragma once

#include "ListingSigner.h"
#include "support/ControlsTestSupport.h"
#include "support/ProgramFolderFixture.h"
#include "support/ShellRecorder.h"
#include "support/TinyHttpServer.h"
#include "updater/frmMain.h"

#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

namespace korvel::test {

// One entry of a test server manifest; every child element is written.
struct Package {
    QString id;
    QString version;
    QString fileName = QStringLiteral("pkg.zip");
    QString action = QStringLiteral("E");
    QString size = QStringLiteral("1");
    QString optional = QStringLiteral("1");
    QString description;
    QString pathToInstall;
    QString message;
    QString applicationToClose;
    QString label = QStringLiteral("Package");
    QString releaseDate = QStringLiteral("2026-12-01");
    // The signed listing names the package (with bytes of its own unless the
    // test serves or lists it); false leaves it out.
    bool vouched = true;
};

struct Group {
    QString name;
    QString backColor;
    std::vector<Package> packages;
};

QByteArray ServerManifest(const std::vector<Group>& groups);
// The local manifest's text with its DTD; entries as ID and Version pairs.
QByteArray LocalManifest(const std::optional<QString>& url,
                         const std::vector<std::pair<QString, QString>>& entries);

// A program folder with the update utility's window, a local update server
// whose manifest sits at /updates/NimbrelServer.xml, and a recorder in place
// of the desktop's launcher.
class NimbrelTest : public ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QString manifestUrl() const { return server.url(QStringLiteral("/updates/NimbrelServer.xml")); }
    void writeLocal(const std::vector<std::pair<QString, QString>>& entries);
    // The manifest and each package served are listed, and the listing is
    // signed anew, with the key the window trusts; listOnly lists a package
    // the server does not have.
    void serveManifest(const std::vector<Group>& groups);
    void serveManifestText(const QByteArray& manifest);
    void servePackage(const QString& fileName, const QByteArray& bytes);
    void listOnly(const QString& fileName, const QByteArray& bytes);
    // Serves a listing of the test's own in place of the signed one.
    void serveListing(const QByteArray& listing, int status = 200);

    // A new window, loaded, with the command line given; the check runs.
    nimbrel::frmMain& open(const QStringList& commandLine = {});
    nimbrel::frmMain& check(const QStringList& commandLine = {});
    // Serves the manifest, checks, and runs the update of the ticked rows.
    void run(const std::vector<Package>& packages);
    // A rename program in the program folder and the package "nimbrel.zip"
    // that replaces the update utility (ID Nimbrel, version 1.5).
    Package serveSelfReplacement();
    QString statusOf(const QString& id) const;
    bool exists(const QString& relative) const;

    // The grid's rows below the caption row, one text per row: its cells
    // 0 to 6 joined by "|", with "[x]" or "[ ]" for a tick picture.
    QStringList rows() const;
    int rowOf(const QString& id) const;
    void clickCell(int row, int col);
    QString status() const;
    QString caption() const;
    QByteArray read(const QString& relative) const;
    // The Version of the local manifest's entry as saved on disk, empty when
    // the entry is not there.
    QString savedVersion(const QString& id) const;
    std::vector<QString> prompts() const;

    TinyHttpServer server;
    ListingSigner signer;
    ShellRecorder::Guard shell;
    QPointer<nimbrel::frmMain> window;

private:
    void signListing();
    QByteArray m_manifest;
    QList<QPair<QString, QByteArray>> m_listed;
    bool m_ownListing = false;
};

} // namespace korvel::test
