#pragma once

#include "platform/forms/Form.h"
#include "platform/listing/SignedListing.h"
#include "platform/xml/XmlDocument.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;

namespace korvel {
class FlexGrid;
class ImageList;
namespace inet {
class Inet;
}
namespace zip {
class ZipArchive;
}
} // namespace korvel

namespace korvel::nimbrel {
using signing::ListedPackage;
using signing::SignedListing;

// The update utility's only window: it lists the packages that the update
// server offers in newer versions than this computer holds, downloads and
// installs the ticked ones, records their versions in the local manifest and
// starts the calling program again when it closes.
class frmMain : public Form {
    Q_OBJECT
public:
    // The command line is the caller's program name and its arguments; it is
    // never interpreted, only used to start the caller again.
    explicit frmMain(const QStringList& commandLine = {}, QWidget* parent = nullptr);
    ~frmMain() override;

    FlexGrid* fg = nullptr;
    QFrame* frame1 = nullptr;
    QLabel* lblstatus = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QProgressBar* pbar = nullptr;
    QLabel* lblNotice = nullptr;
    ImageList* ImageList1 = nullptr;
    QMenu* mnuReset = nullptr;
    QAction* Reset = nullptr;
    inet::Inet* Inet1 = nullptr;
    // The transfers of a check: the server manifest, then its listing.
    inet::Inet* m_checkInet = nullptr;
    zip::ZipArchive* ZIPLightCtrl = nullptr;

    // The three steps of the first showing and of Retry: the status line
    // says a check runs, the window repaints, then the check.
    void StartCheck();
    void CheckForUpdates();
    bool fnLoadNimbrelLocalXMLDoc(const QString& m_strXmlPath);
    bool fnLoadNimbrelServerXMLDoc(const QString& m_strXmlPath);

    void cmdUpdate_Click();
    void fg_MouseDown(int button, int shift, double x, double y);
    void Reset_Click();

    bool fnDownload(const QString& id);
    void RetrieveFile(const QString& url, const QString& folder, long long sizeKB);
    void Inet1_StateChanged(int state);
    long long fnBufferUBound() const;
    static QString fnInetStateText(int state);
    bool fnUpdate(const QString& id);
    bool fnUpdateNimbrelLocalXML(const QString& id);
    bool ExtractFile(const QString& fileName, const QString& path);
    void ChooseZipFiles(const QString& fileName);
    static bool fnIsApplicationOpen(const QString& title);
    static void CloseApplicationWindow(const QString& title);

    const QString& sWebURL() const { return m_sWebURL; }
    const QString& sBaseURL() const { return m_sBaseURL; }
    const QString& sLocalXMLPath() const { return m_sLocalXMLPath; }
    const xml::Document& xmlLocalDoc() const { return m_xmlLocalDoc; }
    const xml::Document& xmlServerDoc() const { return m_xmlServerDoc; }

    // The picture of a tick cell: 1 ticked, 2 not ticked, 0 neither.
    int TickAt(int row) const;
    // Ticks or unticks an entry row that may be downloaded; other rows stay.
    void ToggleTick(int row);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitializeGrid();
    void LayoutControls();
    // Widens the columns, the grid and the window, and heightens the frame,
    // so that the grid's texts, the status line and the notice show whole.
    void FitToText();
    void RunUpdate();
    void ShowProgressOverStatusCell();
    void AppendGroupHeader(const xml::Node& group);
    void AppendEntry(const xml::Node& entry, const QString& id, double version, bool vouched);
    // True when the signed listing vouches for the entry's package.
    bool IsVouchedFor(const xml::Node& entry) const;
    void RestartCaller();

    void ZIPLightCtrl_ProcessStart();
    void ZIPLightCtrl_ProcessEnded();
    void ZIPLightCtrl_FileStatus(const QString& fileName, int total, int done, double fileSize,
                                 double percent, bool& cancel);
    void ZIPLightCtrl_Error(int code, const QString& description);

    QStringList m_commandLine;
    QString m_sWebURL;
    QString m_sBaseURL;
    QString m_sLocalXMLPath;
    xml::Document m_xmlServerDoc;
    xml::Document m_xmlLocalDoc;
    // What the server's signed listing says of each package, for the manifest loaded.
    SignedListing m_listing;
    // Entries listed without the listing's word for their package: shown,
    // never ticked, never downloaded.
    QSet<QString> m_unvouched;

    // Bytes of the response read so far; the bytes themselves go to disk.
    qint64 m_nReceived = 0;
    QString m_sDownloadFile;
    ListedPackage m_listed;
    bool m_bStored = false;
    bool m_bBusy = false;

    bool m_bZipReady = false;
    bool m_bCancelExtract = false;
    bool m_bExtractAborted = false;
    int m_nZipErrors = 0;

    bool m_activated = false;
    bool m_checking = false;
    bool m_runningUpdate = false;
    bool m_closeAfterRun = false;
    bool m_fitting = false;
};

} // namespace korvel::nimbrel
