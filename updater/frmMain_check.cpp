/*
 * Checks the update server against the local manifest and fills the grid with what it offers. The
 * local manifest gives the server manifest's address. That manifest is fetched and then checked
 * against its signed listing, which is fetched beside it, before it is parsed. Each group with a
 * newer entry gets a merged header row, and each newer entry gets a row with its ID hidden in
 * column 6, plus a description row when it has one. Entries that the listing does not name are
 * recorded in m_unvouched, and ToggleTick refuses them. m_closeAfterRun, set by a close request,
 * stops the check and silences its messages.
 */
#include "updater/frmMain.h"

#include "platform/common/AppPath.h"
#include "platform/common/Error.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/ImageList.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/inet/Inet.h"
#include "platform/listing/TrustedKeys.h"
#include "platform/xml/XmlLoading.h"
#include "updater/ManifestText.h"
#include "updater/TransferDeadlines.h"
#include "updater/VersionValue.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>

namespace korvel::nimbrel {
namespace {

// Both greys have equal components, so the byte order of the colour does not matter.
constexpr OleColor kDescriptionColor = 0x00404040;
constexpr OleColor kUnvouchedColor = 0x00808080;
// The Status of an entry whose package the signed listing does not name.
const QString kNotVouchedText = QStringLiteral("Not in the signed listing");

// A BackColor that is a whole number naming a fixed colour, else nothing.
bool groupColor(const xml::Node& group, OleColor& color) {
    // Text that is not a whole number, a negative value or anything above 0x00FFFFFF gives no
    // colour, and the header keeps the grid's background.
    bool ok = false;
    const qlonglong value = AttributeText(group, QStringLiteral("BackColor")).toLongLong(&ok);
    if (!ok || value < 0 || value > 0x00FFFFFF) return false;
    color = static_cast<OleColor>(value);
    return true;
}

// A manifest is a page of text; its listing a few lines per package.
constexpr qint64 kManifestLimit = 4 * 1024 * 1024;
constexpr qint64 kListingLimit = 1024 * 1024;

// The whole body of a GET that answered 200 within the deadline, or one
// sentence on why there is none.
bool fetchWhole(inet::Inet& transfer, const QString& url, qint64 limit, QByteArray& body,
                QString& reason) {
    // The body is capped at the given limit, and the whole fetch is bounded by documentMs, 120000
    // ms by default.
    transfer.setMaximumBodySize(limit);
    transfer.setDeadline(CurrentTransferDeadlines().documentMs);
    try {
        // A failure to start shows up as an exception, and its description becomes the reason.
        transfer.Execute(url);
    } catch (const std::exception& e) {
        reason = DescribeError(e);
        return false;
    }
    // The window's controls are disabled while a check runs, so all events
    // may run: a close request (which Qt counts as user input) then reaches
    // the window and cancels the transfer.
    transfer.WaitForEnd();
    // A transport failure is reported before the status code is looked at, because a failed
    // transfer may have no code.
    if (transfer.TransferFailed()) {
        reason = transfer.FailureText();
        return false;
    }
    if (transfer.ResponseCode() != 200) {
        reason = QStringLiteral("The server answered with status %1 instead of sending the file.")
                     .arg(transfer.ResponseCode());
        return false;
    }
    // The cast fits because both limits are at most 4 MiB. Cancel ends this transfer before the
    // same object fetches again.
    body = transfer.GetChunk(static_cast<int>(limit));
    transfer.Cancel();
    return true;
}

// Text of a fetched document in the encoding it names; UTF-8 when it names
// none or one that is not known here.
QString decodeDocument(const QByteArray& bytes) {
    // A byte order mark decides the encoding before any declaration is read.
    if (auto bom = QStringConverter::encodingForData(bytes))
        return QStringDecoder(*bom).decode(bytes);
    // Only a declaration at the very first byte is read. The encoding name runs from the first
    // quote after "encoding" to the next quote of the same kind, so encoding='ISO-8859-1' gives
    // ISO-8859-1.
    if (bytes.startsWith("<?xml")) {
        const QByteArray declaration = bytes.left(bytes.indexOf("?>"));
        const qsizetype at = declaration.indexOf("encoding");
        if (at >= 0) {
            const qsizetype open = declaration.indexOf('"', at) >= 0
                                       ? declaration.indexOf('"', at)
                                       : declaration.indexOf('\'', at);
            const qsizetype close =
                open < 0 ? -1 : declaration.indexOf(declaration[open], open + 1);
            if (close > open) {
                // A name Qt does not know gives an invalid decoder, and the text then falls
                // through to UTF-8.
                QStringDecoder named(declaration.mid(open + 1, close - open - 1).constData());
                if (named.isValid()) return named.decode(bytes);
            }
        }
    }
    return QString::fromUtf8(bytes);
}

} // namespace

// Returns false when the file does not load. Once it has loaded, the result is true even if the
// URL check raises an error, and the message box has already said why.
bool frmMain::fnLoadNimbrelLocalXMLDoc(const QString& m_strXmlPath) {
    bool loaded = false;
    try {
        m_xmlLocalDoc = NewValidatingDocument();
        if (!m_xmlLocalDoc.load(m_strXmlPath)) return false;
        loaded = true;
        const auto url = m_xmlLocalDoc.documentElement().getAttribute(QStringLiteral("URL"));
        // A missing attribute and an empty one raise different errors.
        if (!url)
            throw Error(errors::InvalidUseOfNull, QStringLiteral("Invalid use of Null"),
                        QStringLiteral("fnLoadNimbrelLocalXMLDoc"));
        if (url->isEmpty())
            throw Error(errors::InvalidProcedureCall, QStringLiteral("The URL attribute is empty"),
                        QStringLiteral("fnLoadNimbrelLocalXMLDoc"));
        m_sWebURL = *url;
        // The base is everything up to and including the last slash: "a/b/Server.xml" gives
        // "a/b/". With no slash the base is empty.
        const qsizetype slash = m_sWebURL.lastIndexOf(QLatin1Char('/'));
        m_sBaseURL = slash < 0 ? QString() : m_sWebURL.left(slash + 1);
        return true;
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e) + QStringLiteral(" in fnLoadNimbrelLocalXMLDoc"));
        return loaded;
    }
}

bool frmMain::fnLoadNimbrelServerXMLDoc(const QString& m_strXmlPath) {
    try {
        // The listing is cleared first and set only after the manifest parses, so a failed check
        // keeps no listing from an earlier one.
        m_listing = {};
        m_xmlServerDoc = NewValidatingDocument();
        // The manifest is fetched once: the bytes checked against the listing
        // are the bytes parsed.
        QByteArray manifest;
        QString reason;
        if (!fetchWhole(*m_checkInet, m_strXmlPath, kManifestLimit, manifest, reason)) {
            // While closing, the failure comes from the cancel itself, so no message is shown.
            if (!m_closeAfterRun)
                MsgBox(reason + QStringLiteral("\r\n\r\nNo update manifest came from ") +
                           m_strXmlPath + QLatin1Char('.'),
                       vbOKOnly | vbExclamation);
            return false;
        }
        QByteArray listing;
        SignedListing checked;
        // The listing lives at the manifest's address plus ".sig". It is read against the exact
        // manifest bytes, the trusted keys and today's date. A failed fetch becomes a listing that
        // is not ok, with the reason attached.
        if (fetchWhole(*m_checkInet, m_strXmlPath + QStringLiteral(".sig"), kListingLimit, listing,
                       reason))
            checked = signing::ReadSignedListing(listing, manifest, signing::TrustedKeys(),
                                                 QDate::currentDate());
        else
            checked.error =
                QStringLiteral("The update server's listing could not be fetched. ") + reason;
        if (!checked.ok) {
            if (!m_closeAfterRun)
                MsgBox(checked.error + QStringLiteral(" Nothing was offered."),
                       vbOKOnly | vbExclamation);
            return false;
        }
        // Parsing comes only after the listing has vouched for these bytes.
        if (!m_xmlServerDoc.loadXML(decodeDocument(manifest))) {
            xml::ParseError failure = m_xmlServerDoc.parseError();
            failure.url = m_strXmlPath;
            MsgBox(ParseErrorReport(failure), vbOKOnly | vbExclamation);
            return false;
        }
        m_listing = checked;
        return true;
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e) + QStringLiteral(" in fnLoadNimbrelServerXMLDoc"));
        return false;
    }
}

// Local problems leave the button as Exit. A server that cannot be reached leaves it as Retry,
// which runs StartCheck again.
void frmMain::CheckForUpdates() {
    m_sLocalXMLPath = AppPath() + QStringLiteral("/NimbrelLocal.xml");
    if (!QFileInfo(m_sLocalXMLPath).isFile()) {
        lblstatus->setText(QStringLiteral("Error loading NimbrelLocal.xml file :("));
        cmdUpdate->setText(QStringLiteral("Exit"));
        return;
    }
    if (!fnLoadNimbrelLocalXMLDoc(m_sLocalXMLPath)) {
        lblstatus->setText(QStringLiteral("Unable to load NimbrelLocal.xml file! :("));
        cmdUpdate->setText(QStringLiteral("Exit"));
        return;
    }
    if (m_sWebURL.isEmpty()) {
        lblstatus->setText(QStringLiteral("Error loading NimbrelLocal.xml/URL attribute :("));
        cmdUpdate->setText(QStringLiteral("Exit"));
        return;
    }
    // This lets a queued close request set m_closeAfterRun before any network traffic starts.
    QCoreApplication::processEvents();
    // A close request let in just now ends the check before the server is asked.
    if (m_closeAfterRun) return;
    if (!fnLoadNimbrelServerXMLDoc(m_sWebURL)) {
        QCoreApplication::processEvents();
        lblstatus->setText(QStringLiteral("Unable to access to remote server! :("));
        cmdUpdate->setText(QStringLiteral("Retry"));
        return;
    }

    // The grid starts with a blank row under the captions. It is removed once the first header
    // sits below it, so the header becomes row 1, and a check with no offers keeps the blank row.
    bool firstHeader = true;
    // Only element children count at both levels, and entries without an ID are skipped.
    for (const xml::Node& group : m_xmlServerDoc.documentElement().childNodes()) {
        if (group.nodeType() != xml::NODE_ELEMENT) continue;
        bool headerShown = false;
        for (const xml::Node& entry : group.childNodes()) {
            if (entry.nodeType() != xml::NODE_ELEMENT) continue;
            const QString id = AttributeText(entry, QStringLiteral("ID"));
            if (id.isEmpty()) continue;
            const double server = VersionValue(AttributeText(entry, QStringLiteral("Version")));
            double local = 0;
            // An ID missing from the local manifest counts as version 0, so any positive server
            // version is offered. "1.10" against local "1.09" is offered, but "1.10" against "1.1"
            // is not, since both read 1.1.
            const xml::Node installed = m_xmlLocalDoc.nodeFromID(id);
            if (!fnIsNodeNothing(installed))
                local = VersionValue(AttributeText(installed, QStringLiteral("Version")));
            if (!(server > local)) continue;
            // A header is added only for a group that has at least one newer entry, and only once
            // per group.
            if (!headerShown) {
                AppendGroupHeader(group);
                headerShown = true;
                if (firstHeader) {
                    fg->RemoveItem(1);
                    firstHeader = false;
                }
            }
            AppendEntry(entry, id, server, IsVouchedFor(entry));
        }
    }

    // Only entry rows carry an ID in column 6; headers fill columns 0 to 5 and descriptions 1 to
    // 5. So even an unvouched entry alone gives the Update prompt.
    for (int row = 0; row < fg->Rows(); ++row) {
        if (!fg->TextMatrix(row, 6).isEmpty()) {
            lblstatus->setText(
                QStringLiteral("Please check the files you want to download then click on Update"));
            cmdUpdate->setText(QStringLiteral("Update"));
            return;
        }
    }
    lblstatus->setText(QStringLiteral("No new updates!  :)"));
    cmdUpdate->setText(QStringLiteral("Exit"));
}

// The name fills columns 0 to 5 so that the merged row shows it as one spanning cell.
void frmMain::AppendGroupHeader(const xml::Node& group) {
    const QString name = AttributeText(group, QStringLiteral("Name"));
    fg->AddItem(QString());
    const int row = fg->Rows() - 1;
    for (int col = 0; col <= 5; ++col)
        fg->setTextMatrix(row, col, name);
    fg->setMergeRow(row, true);
    OleColor color = 0;
    if (groupColor(group, color)) {
        fg->setRow(row);
        for (int col = 0; col < fg->Cols(); ++col) {
            fg->setCol(col);
            fg->setCellBackColor(color);
        }
    }
}

bool frmMain::IsVouchedFor(const xml::Node& entry) const {
    return m_listing.packages.contains(ChildText(entry, QStringLiteral("FileName")));
}

void frmMain::AppendEntry(const xml::Node& entry, const QString& id, double version, bool vouched) {
    const QString description = ChildText(entry, QStringLiteral("Description"));
    fg->AddItem(QString());
    const int row = fg->Rows() - 1;
    fg->setTextMatrix(row, 1, ChildText(entry, QStringLiteral("FileLabel")));
    fg->setTextMatrix(row, 2, ChildText(entry, QStringLiteral("ReleaseDate")));
    fg->setTextMatrix(row, 3, VersionDisplay(version));
    fg->setTextMatrix(row, 4, ChildText(entry, QStringLiteral("Size")));
    // Column 5 starts with one of two texts, and the window is already wide enough for the Ready
    // text.
    fg->setTextMatrix(row, 5, vouched ? QStringLiteral("Ready to download") : kNotVouchedText);
    // Column 6 has width 0. The ID kept there is how the other methods recognise an entry row and
    // match it to the manifest.
    fg->setTextMatrix(row, 6, id);
    fg->setRow(row);
    fg->setCol(1);
    fg->setCellFontBold(true);
    fg->setCellAlignment(FlexGrid::LeftCenter);
    if (!vouched) {
        // Shown so the user knows it exists, greyed and never ticked, so it
        // is never downloaded.
        m_unvouched.insert(id);
        for (int col = 0; col < fg->Cols(); ++col)
            fg->setCellForeColorAt(row, col, kUnvouchedColor);
    }
    fg->setCol(0);
    // A tick appears only on a vouched entry whose Optional child reads "1". Picture 1 is ticked
    // and picture 2 unticked.
    const bool ticked =
        vouched && ChildText(entry, QStringLiteral("Optional")) == QLatin1String("1");
    fg->setCellPicture(ImageList1->Item(ticked ? 1 : 2));
    fg->setCellPictureAlignment(FlexGrid::CenterCenter);

    // The description row leaves columns 0 and 6 empty, so it has no tick to toggle and no ID.
    if (description.isEmpty()) return;
    fg->AddItem(QString());
    const int descriptionRow = fg->Rows() - 1;
    for (int col = 1; col <= 5; ++col)
        fg->setTextMatrix(descriptionRow, col, description);
    fg->setMergeRow(descriptionRow, true);
    fg->setRow(descriptionRow);
    for (int col = 0; col < fg->Cols(); ++col) {
        fg->setCol(col);
        fg->setCellForeColor(kDescriptionColor);
    }
}

void frmMain::fg_MouseDown(int button, int shift, double x, double y) {
    (void)button;
    (void)shift;
    (void)x;
    (void)y;
    // A click outside any cell gives -1 and is ignored.
    const int row = fg->MouseRow();
    const int col = fg->MouseCol();
    if (row < 0 || col < 0) return;
    fg->setRow(row);
    fg->setCol(col);
    // Only column 0 of a row below the captions toggles. Any other click just moves the current
    // cell.
    if (col == 0 && row != 0) ToggleTick(row);
    fg->Refresh();
}

void frmMain::ToggleTick(int row) {
    // The caption row, out-of-range rows and unvouched entries stay as they are.
    if (row <= 0 || row >= fg->Rows() || m_unvouched.contains(fg->TextMatrix(row, 6))) return;
    fg->setRow(row);
    fg->setCol(0);
    const Picture picture = fg->CellPicture();
    // Headers and description rows have neither tick picture, so neither branch changes them.
    if (picture == ImageList1->Item(1)) {
        fg->setCellPicture(ImageList1->Item(2));
    } else if (picture == ImageList1->Item(2)) {
        fg->setCellPicture(ImageList1->Item(1));
        // Ticking puts the button back to Update; unticking leaves its caption as it is.
        cmdUpdate->setText(QStringLiteral("Update"));
    }
}

// Empties the local manifest and saves it, so a later check compares every server entry against
// version 0 and offers it again. The grid is not refilled here.
void frmMain::Reset_Click() {
    if (MsgBox(QStringLiteral("Are you sure?"), vbQuestion | vbYesNo) != vbYes) return;
    if (m_xmlLocalDoc.isNull()) return;
    xml::Node root = m_xmlLocalDoc.documentElement();
    if (root.isNull()) return;
    try {
        // Each pass re-reads firstChild after the removal, so the loop never walks a list that is
        // changing under it.
        for (xml::Node child = root.firstChild(); !child.isNull(); child = root.firstChild())
            root.removeChild(child);
        m_xmlLocalDoc.save(m_sLocalXMLPath);
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e) + QStringLiteral(" in Reset_Click"));
    }
}

} // namespace korvel::nimbrel
