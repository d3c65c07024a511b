/*
 * Gives tests of the update utility a local server and a window to drive. The server side holds a
 * manifest, package files and a signed listing. ServerManifest and LocalManifest write the two
 * manifests with their inline DTDs. The fixture keeps the manifest text and the list of listed
 * packages, and each serve or list call signs the listing again with the test's signer, until a
 * test serves a listing of its own. SetUp makes the signer's key the trusted one. Helpers then
 * open the window, run a check or an update, and read the grid, the status line, message boxes and
 * the saved local manifest.
 */
#include "NimbrelFixture.h"

#include "app/core/XmlLoading.h"
#include "platform/common/AtomicFile.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "platform/listing/TrustedKeys.h"
#include "support/ZipBuilder.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>

namespace korvel::test {

// The DTD declares File's ID as an XML ID attribute and each child as text. Each package writes
// all ten children in a fixed order, even empty ones, and BackColor appears only when it is set.
QByteArray ServerManifest(const std::vector<Group>& groups) {
    QByteArray xml = "<?xml version=\"1.0\"?>\n"
                     "<!DOCTYPE NimbrelServer [\n"
                     "<!ELEMENT NimbrelServer ANY>\n"
                     "<!ELEMENT Group ANY>\n"
                     "<!ATTLIST Group Name CDATA #IMPLIED BackColor CDATA #IMPLIED>\n"
                     "<!ELEMENT File ANY>\n"
                     "<!ATTLIST File ID ID #IMPLIED Version CDATA #IMPLIED>\n";
    for (const char* e : {"FileLabel", "ReleaseDate", "Size", "Description", "Optional", "FileName",
                          "Action", "Message", "ApplicationToClose", "PathtoInstall"})
        xml += QByteArray("<!ELEMENT ") + e + " (#PCDATA)>\n";
    xml += "]>\n<NimbrelServer>\n";
    // toHtmlEscaped turns &, <, > and " into entities, so a value with a quote still ends inside
    // its attribute.
    auto esc = [](const QString& s) { return s.toHtmlEscaped().toUtf8(); };
    for (const Group& g : groups) {
        xml += "<Group Name=\"" + esc(g.name) + "\"";
        if (!g.backColor.isEmpty()) xml += " BackColor=\"" + esc(g.backColor) + "\"";
        xml += ">\n";
        for (const Package& p : g.packages) {
            xml += "  <File ID=\"" + esc(p.id) + "\" Version=\"" + esc(p.version) + "\">";
            xml += "<FileLabel>" + esc(p.label) + "</FileLabel>";
            xml += "<ReleaseDate>" + esc(p.releaseDate) + "</ReleaseDate>";
            xml += "<Size>" + esc(p.size) + "</Size>";
            xml += "<Description>" + esc(p.description) + "</Description>";
            xml += "<Optional>" + esc(p.optional) + "</Optional>";
            xml += "<FileName>" + esc(p.fileName) + "</FileName>";
            xml += "<Action>" + esc(p.action) + "</Action>";
            xml += "<Message>" + esc(p.message) + "</Message>";
            xml += "<ApplicationToClose>" + esc(p.applicationToClose) + "</ApplicationToClose>";
            xml += "<PathtoInstall>" + esc(p.pathToInstall) + "</PathtoInstall>";
            xml += "</File>\n";
        }
        xml += "</Group>\n";
    }
    return xml + "</NimbrelServer>\n";
}

// The URL attribute is written only when a url is given. ID is declared #REQUIRED and of type ID,
// which is what lets savedVersion find an entry with nodeFromID.
QByteArray LocalManifest(const std::optional<QString>& url,
                         const std::vector<std::pair<QString, QString>>& entries) {
    QByteArray xml = "<?xml version=\"1.0\"?>\n"
                     "<!DOCTYPE NimbrelLocal [\n"
                     "<!ELEMENT NimbrelLocal (File*)>\n"
                     "<!ATTLIST NimbrelLocal URL CDATA #IMPLIED>\n"
                     "<!ELEMENT File EMPTY>\n"
                     "<!ATTLIST File ID ID #REQUIRED Version CDATA #IMPLIED>\n"
                     "]>\n<NimbrelLocal";
    if (url) xml += " URL=\"" + url->toUtf8() + "\"";
    xml += ">\n";
    for (const auto& [id, version] : entries)
        xml += "  <File ID=\"" + id.toUtf8() + "\" Version=\"" + version.toUtf8() + "\"/>\n";
    return xml + "</NimbrelLocal>\n";
}

// Replaces the trusted keys with the signer's, so listings signed by this fixture are accepted and
// those of any other key are refused.
void NimbrelTest::SetUp() {
    ProgramFolderTest::SetUp();
    SetMsgBoxDefaultTitle(QStringLiteral("Nimbrel"));
    signing::SetTrustedKeys({signer.publicKey()});
}

// Clears in reverse of setup, with the base class last. Deleting through the QPointer nulls it, so
// a later delete in open is harmless.
void NimbrelTest::TearDown() {
    SetAtomicWriteHook(nullptr);
    delete window.data();
    FormRegistry::Reset();
    signing::ResetTrustedKeys();
    ProgramFolderTest::TearDown();
}

// The window is pointed at the test server, because the local manifest's URL is manifestUrl().
void NimbrelTest::writeLocal(const std::vector<std::pair<QString, QString>>& entries) {
    WriteFile(path(QStringLiteral("NimbrelLocal.xml")), LocalManifest(manifestUrl(), entries));
}

// A vouched package not yet listed gets placeholder bytes, so the listing names it even when the
// test never serves it. A later servePackage replaces that entry with the real bytes. A file name
// used by several packages is listed only once.
void NimbrelTest::serveManifest(const std::vector<Group>& groups) {
    for (const Group& g : groups)
        for (const Package& p : g.packages) {
            const bool listed =
                std::any_of(m_listed.begin(), m_listed.end(),
                            [&](const auto& item) { return item.first == p.fileName; });
            if (p.vouched && !listed) m_listed.append({p.fileName, "listed, not served"});
        }
    serveManifestText(ServerManifest(groups));
}

// Kept because signListing hashes the manifest text into each listing it signs again.
void NimbrelTest::serveManifestText(const QByteArray& manifest) {
    m_manifest = manifest;
    server.serve(QStringLiteral("/updates/NimbrelServer.xml"), m_manifest);
    signListing();
}

void NimbrelTest::servePackage(const QString& fileName, const QByteArray& bytes) {
    server.serve(QStringLiteral("/updates/") + fileName, bytes);
    listOnly(fileName, bytes);
}

// Removes any earlier entry of the same name before appending, so each name appears once and
// always carries the newest bytes.
void NimbrelTest::listOnly(const QString& fileName, const QByteArray& bytes) {
    for (auto it = m_listed.begin(); it != m_listed.end(); ++it)
        if (it->first == fileName) {
            m_listed.erase(it);
            break;
        }
    m_listed.append({fileName, bytes});
    signListing();
}

// The flag is never cleared, so after this call the other serve calls stop overwriting the test's
// listing.
void NimbrelTest::serveListing(const QByteArray& listing, int status) {
    m_ownListing = true;
    server.serve(QStringLiteral("/updates/NimbrelServer.xml.sig"), listing, status);
}

void NimbrelTest::signListing() {
    if (m_ownListing) return;
    server.serve(QStringLiteral("/updates/NimbrelServer.xml.sig"),
                 signer.signedListing(ListingSigner::body(m_manifest, m_listed)));
}

// The earlier window is deleted first, so only one window exists per test and the QPointer tracks
// the new one.
nimbrel::frmMain& NimbrelTest::open(const QStringList& commandLine) {
    delete window.data();
    window = new nimbrel::frmMain(commandLine);
    window->Load();
    return *window;
}

nimbrel::frmMain& NimbrelTest::check(const QStringList& commandLine) {
    open(commandLine).StartCheck();
    return *window;
}

// One group named "Updates" with no back colour. The caption must read "Update" before the click,
// and a failed ASSERT returns from run without clicking.
void NimbrelTest::run(const std::vector<Package>& packages) {
    serveManifest({{"Updates", "", packages}});
    check({"KorvelV3", "-weburl=" + path("NimbrelLocal.xml")});
    ASSERT_EQ(caption(), "Update");
    window->cmdUpdate->click();
}

// The zip holds one regular file, NimbrelNew, with mode 0755. The package takes the defaults apart
// from ID, version, file name and action X.
Package NimbrelTest::serveSelfReplacement() {
    WriteFile(path(QStringLiteral("NimbrelRename")), "rename program");
    servePackage(QStringLiteral("nimbrel.zip"), MakeZip({{"NimbrelNew", "new copy", false, 0755}}));
    Package self{QStringLiteral("Nimbrel"), QStringLiteral("1.5")};
    self.fileName = QStringLiteral("nimbrel.zip");
    self.action = QStringLiteral("X");
    return self;
}

// Column 5 holds a row's status and column 6 its ID, which is how rowOf finds it.
QString NimbrelTest::statusOf(const QString& id) const {
    return window->fg->TextMatrix(rowOf(id), 5);
}

bool NimbrelTest::exists(const QString& relative) const {
    return QFileInfo::exists(path(relative));
}

// Row 0 is the caption row and is skipped. A tick code of 1 shows as [x] and 2 as [ ]. Any other
// code leaves cell 0's text, and cells 1 to 6 follow.
QStringList NimbrelTest::rows() const {
    QStringList out;
    const FlexGrid& g = *window->fg;
    for (int r = 1; r < g.Rows(); ++r) {
        QStringList cells;
        const int tick = window->TickAt(r);
        cells << (tick == 1   ? QStringLiteral("[x]")
                  : tick == 2 ? QStringLiteral("[ ]")
                              : g.TextMatrix(r, 0));
        for (int c = 1; c < 7; ++c)
            cells << g.TextMatrix(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Returns -1 when no row carries the ID.
int NimbrelTest::rowOf(const QString& id) const {
    for (int r = 1; r < window->fg->Rows(); ++r)
        if (window->fg->TextMatrix(r, 6) == id) return r;
    return -1;
}

// Selecting the cell first makes CellLeft and the rest report its geometry in twips. The centre is
// converted to pixels and shifted by the viewport's offset, because the click is sent to the
// viewport. processEvents lets the grid's handlers run before the test checks the result.
void NimbrelTest::clickCell(int row, int col) {
    FlexGrid& g = *window->fg;
    g.setRow(row);
    g.setCol(col);
    const QPoint at = QPoint(Twips::ToPixelsX(g.CellLeft() + g.CellWidth() / 2),
                             Twips::ToPixelsY(g.CellTop() + g.CellHeight() / 2)) -
                      g.viewport()->pos();
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

QString NimbrelTest::status() const {
    return window->lblstatus->text();
}

QString NimbrelTest::caption() const {
    return window->cmdUpdate->text();
}

QByteArray NimbrelTest::read(const QString& relative) const {
    QFile f(path(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads the file on disk, not the window's copy. The validating document applies the DTD's ID
// type. "<unreadable>" marks a load failure, apart from the empty result for a missing entry or
// one without a Version.
QString NimbrelTest::savedVersion(const QString& id) const {
    xml::Document doc = NewValidatingDocument();
    if (!doc.load(path(QStringLiteral("NimbrelLocal.xml")))) return QStringLiteral("<unreadable>");
    const xml::Node node = doc.nodeFromID(id);
    return node.isNull() ? QString()
                         : node.getAttribute(QStringLiteral("Version")).value_or(QString());
}

// The prompt of each message box shown, in the order shown.
std::vector<QString> NimbrelTest::prompts() const {
    std::vector<QString> out;
    for (const MsgBoxCall& c : shown)
        out.push_back(c.prompt);
    return out;
}

} // namespace korvel::test
