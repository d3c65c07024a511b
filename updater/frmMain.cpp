#include "updater/frmMain.h"

#include "platform/common/AppPath.h"
#include "platform/common/Error.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/ImageList.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/inet/Inet.h"
#include "platform/shell/Shell.h"
#include "platform/zip/ZipArchive.h"
#include "updater/ManifestText.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace korvel::nimbrel {
namespace {

constexpr double kGridWidth = 7700;
constexpr double kGridLeft = 50;
constexpr double kGridTop = 120;
constexpr double kGridHeight = 4335;
constexpr double kFrameTop = 4680;
constexpr double kFrameHeight = 735;
constexpr double kClientHeight = 5655;
constexpr double kStatusTop = 300;
constexpr double kNoticeTop = 5400;
constexpr double kNoticeMargin = 90;

// Texts the Status column takes during an update run: the column is wide
// enough for them from the start, so the grid does not widen as a run goes on.
const char* const kRunStatusTexts[] = {
    "Ready to download", "Downloading...",          "Download is unsuccessfull",
    "Updating...",       "Update is unsuccessfull", "File is updated successfully."};
// The longest status line a check ends with: the window shows it on one line.
const char* const kCheckStatusText =
    "Please check the files you want to download then click on Update";

QPixmap tickBox(bool ticked) {
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.drawRect(1, 1, 11, 11);
    if (ticked) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(3.5, 7), QPointF(6, 9.5));
        p.drawLine(QPointF(6, 9.5), QPointF(10.5, 3.5));
    }
    return pixmap;
}

} // namespace

frmMain::frmMain(const QStringList& commandLine, QWidget* parent)
    : Form(QStringLiteral("frmMain"), parent), m_commandLine(commandLine) {
    setWindowTitle(QStringLiteral("Nimbrel Utility"));
    // A utility window of its own: no task bar entry.
    setWindowFlag(Qt::Tool, true);
    auto* client = new QWidget(this);
    client->setAutoFillBackground(true);
    QPalette white = client->palette();
    white.setColor(QPalette::Window, Qt::white);
    client->setPalette(white);
    setCentralWidget(client);

    ImageList1 = new ImageList(this);
    ImageList1->Add(Picture::FromPixmap(tickBox(true)));
    ImageList1->Add(Picture::FromPixmap(tickBox(false)));

    fg = new FlexGrid(client);
    fg->setObjectName(QStringLiteral("fg"));
    fg->setCols(7);
    fg->setRows(2);
    fg->setFixedRows(1);
    fg->setFixedCols(0);
    Twips::Move(*fg, 120, kGridTop, 6855, kGridHeight);

    frame1 = new QFrame(client);
    frame1->setObjectName(QStringLiteral("frame1"));
    frame1->setAutoFillBackground(true);
    frame1->setPalette(white);
    Twips::Move(*frame1, 0, kFrameTop, 7095, kFrameHeight);

    lblstatus = new QLabel(frame1);
    lblstatus->setObjectName(QStringLiteral("lblstatus"));
    // The status line repeats texts of the server: never read as rich text.
    lblstatus->setTextFormat(Qt::PlainText);
    // A longer text of an update run takes more lines; the frame grows for them.
    lblstatus->setWordWrap(true);
    Twips::Move(*lblstatus, 120, kStatusTop, 5055, 255);

    cmdUpdate = new QPushButton(QStringLiteral("Update"), frame1);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    Twips::Move(*cmdUpdate, 5640, 240, 1335, 375);
    cmdUpdate->installEventFilter(this);
    // A new status text asks the frame for room (the label has no layout).
    frame1->installEventFilter(this);

    pbar = new QProgressBar(client);
    pbar->setObjectName(QStringLiteral("pbar"));
    pbar->setTextVisible(false);
    Twips::Move(*pbar, 0, 0, 735, 75);
    pbar->hide();

    lblNotice =
        new QLabel(QStringLiteral("Updates come from the address in NimbrelLocal.xml."), client);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setAttribute(Qt::WA_TranslucentBackground);
    QPalette grey = lblNotice->palette();
    grey.setColor(QPalette::WindowText, grey.color(QPalette::Disabled, QPalette::WindowText));
    lblNotice->setPalette(grey);
    Twips::Move(*lblNotice, 120, kNoticeTop, 3735, 255);

    mnuReset = new QMenu(QStringLiteral("Reset Nimbrel"), this);
    mnuReset->setObjectName(QStringLiteral("mnuReset"));
    Reset = mnuReset->addAction(QStringLiteral("Reset"));
    Reset->setObjectName(QStringLiteral("Reset"));
    connect(Reset, &QAction::triggered, this, [this] { Reset_Click(); });

    m_checkInet = new inet::Inet(this);
    Inet1 = new inet::Inet(this);
    connect(Inet1, &inet::Inet::StateChanged, this,
            [this](int state) { Inet1_StateChanged(state); });

    ZIPLightCtrl = new zip::ZipArchive(this);
    connect(ZIPLightCtrl, &zip::ZipArchive::ProcessStart, this,
            [this] { ZIPLightCtrl_ProcessStart(); });
    connect(ZIPLightCtrl, &zip::ZipArchive::ProcessEnded, this,
            [this] { ZIPLightCtrl_ProcessEnded(); });
    connect(ZIPLightCtrl, &zip::ZipArchive::FileStatus, this,
            [this](const QString& name, int total, int done, double size, double percent,
                   bool& cancel) {
                ZIPLightCtrl_FileStatus(name, total, done, size, percent, cancel);
            });
    connect(
        ZIPLightCtrl, &zip::ZipArchive::ErrorOccurred, this,
        [this](int code, const QString& description) { ZIPLightCtrl_Error(code, description); });

    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    // Keyboard use of the list: Up and Down move over the rows, Space ticks.
    fg->installEventFilter(this);
    connect(fg, &FlexGrid::MouseDown, this, [this](int button, int shift, double x, double y) {
        fg_MouseDown(button, shift, x, y);
    });

    resize(Twips::ToPixelsX(kGridWidth + 170), Twips::ToPixelsY(kClientHeight));
}

frmMain::~frmMain() = default;

void frmMain::Form_Load() {
    InitializeGrid();
    LayoutControls();
    FitToText();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void frmMain::InitializeGrid() {
    fg->Clear();
    const int widths[] = {450, 1800, 1100, 800, 800, 2500, 0};
    for (int col = 0; col < 7; ++col)
        fg->setColWidth(col, widths[col]);
    fg->setWidth(kGridWidth);
    fg->setLeft(kGridLeft);
    resize(Twips::ToPixelsX(fg->Width() + 170), height());

    fg->setRow(0);
    fg->setCol(0);
    fg->setCellPicture(ImageList1->Item(1));
    fg->setCellPictureAlignment(FlexGrid::CenterCenter);
    fg->setCol(1);
    fg->setText(QStringLiteral("File Name"));
    fg->setCellAlignment(FlexGrid::LeftCenter);
    const QString captions[] = {QStringLiteral("Release Date"), QStringLiteral("Version"),
                                QStringLiteral("Size(KB)"), QStringLiteral("Status")};
    for (int col = 2; col <= 5; ++col) {
        fg->setCol(col);
        fg->setText(captions[col - 2]);
        fg->setCellAlignment(FlexGrid::CenterCenter);
    }
    fg->setMergeCells(2);
}

void frmMain::LayoutControls() {
    Twips::SetWidth(*frame1, Twips::Width(*this) - 100);
    Twips::SetLeft(*cmdUpdate, Twips::Left(*frame1) + Twips::Width(*frame1) - 1500);
}

void frmMain::FitToText() {
    if (m_fitting) return;
    m_fitting = true;
    // Each column at least as designed and as wide as its widest text; the
    // caption, group and description rows span the columns and are not counted.
    const QFontMetrics normal(fg->font());
    QFont boldFont = fg->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    const double designed[] = {450, 1800, 1100, 800, 800, 2500};
    const auto twipsFor = [](int textPixels) {
        return std::ceil(Twips::FromPixelsX(textPixels + 2 * FlexGrid::kTextMarginX + 2));
    };
    double columns = 0;
    for (int col = 0; col < 6; ++col) {
        double width = designed[col];
        for (int row = 0; row < fg->Rows(); ++row) {
            if (fg->MergeRow(row) && row >= fg->FixedRows()) continue;
            const QString text = fg->TextMatrix(row, col);
            if (text.isEmpty()) continue;
            const QFontMetrics& metrics = col == 1 && row >= fg->FixedRows() ? bold : normal;
            width = std::max(width, twipsFor(metrics.horizontalAdvance(text)));
        }
        if (col == 5)
            for (const char* text : kRunStatusTexts)
                width = std::max(width, twipsFor(normal.horizontalAdvance(QLatin1String(text))));
        if (fg->ColWidth(col) != static_cast<int>(width))
            fg->setColWidth(col, static_cast<int>(width));
        columns += static_cast<int>(width);
    }
    // The designed grid leaves 250 twips beside its columns for the scroll bar.
    const double gridWidth = std::max(kGridWidth, columns + 250);
    if (std::abs(fg->Width() - gridWidth) >= Twips::PerPixelX()) fg->setWidth(gridWidth);

    // The window holds the grid, and the check's longest status line beside
    // the button.
    const QFontMetrics status(lblstatus->font());
    const double statusRoom =
        Twips::FromPixelsX(status.horizontalAdvance(QLatin1String(kCheckStatusText)) + 2);
    const double windowWidth =
        std::max(fg->Width() + 170, Twips::Left(*lblstatus) + statusRoom + 120 + 1500 + 100);
    if (std::abs(Twips::Width(*this) - windowWidth) >= Twips::PerPixelX())
        resize(Twips::ToPixelsX(windowWidth), height());
    LayoutControls();

    const int statusWidth =
        std::max(Twips::ToPixelsX(5055), cmdUpdate->x() - lblstatus->x() - Twips::ToPixelsX(120));
    const int statusHeight =
        std::max(Twips::ToPixelsY(255), lblstatus->heightForWidth(statusWidth));
    lblstatus->resize(statusWidth, statusHeight);
    const double frameHeight =
        std::max(kFrameHeight, kStatusTop + Twips::FromPixelsY(statusHeight) + 180);
    Twips::SetHeight(*frame1, frameHeight);
    const QFontMetrics notice(lblNotice->font());
    lblNotice->resize(
        std::max(Twips::ToPixelsX(3735), notice.horizontalAdvance(lblNotice->text()) + 2),
        std::max(Twips::ToPixelsY(255), notice.height()));
    // The notice keeps its place just under the frame.
    const double noticeTop = kNoticeTop + frameHeight - kFrameHeight;
    Twips::SetTop(*lblNotice, noticeTop);
    // A margin under it, as the status text has inside its frame.
    const int windowHeight =
        Twips::ToPixelsY(noticeTop) + lblNotice->height() + Twips::ToPixelsY(kNoticeMargin);
    if (windowHeight != height()) resize(width(), windowHeight);
    m_fitting = false;
}

void frmMain::showEvent(QShowEvent* event) {
    Form::showEvent(event);
    // A window manager may never activate a window that is not in the task
    // bar; the first showing starts the check all the same.
    if (!m_activated)
        QTimer::singleShot(0, this, [this] {
            if (!m_activated && IsLoaded()) Form_Activate();
        });
}

void frmMain::Form_Activate() {
    // Message boxes give the activation back to this window; only the first
    // one starts a check.
    if (m_activated) return;
    StartCheck();
}

void frmMain::StartCheck() {
    QPointer<frmMain> self(this);
    m_activated = true;
    m_checking = true;
    lblstatus->setText(QStringLiteral("Checking for updates..."));
    QCoreApplication::processEvents();
    repaint();
    // Nothing but a close request may act on the window while it checks.
    fg->setEnabled(false);
    cmdUpdate->setEnabled(false);
    if (!m_closeAfterRun) CheckForUpdates();
    if (!self) return;
    fg->setEnabled(true);
    cmdUpdate->setEnabled(true);
    m_checking = false;
    FitToText();
    if (m_closeAfterRun) Unload();
}

void frmMain::cmdUpdate_Click() {
    const QString caption = cmdUpdate->text();
    if (caption == QLatin1String("Update")) {
        RunUpdate();
    } else if (caption == QLatin1String("Exit")) {
        Inet1->Cancel();
        Unload();
    } else if (caption == QLatin1String("Retry")) {
        StartCheck();
    }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == frame1 && event->type() == QEvent::LayoutRequest) FitToText();
    if (watched == fg && event->type() == QEvent::FocusIn) {
        // The focus box lands on the first tick when the current row has none.
        if (fg->TextMatrix(fg->Row(), 6).isEmpty())
            for (int row = fg->FixedRows(); row < fg->Rows(); ++row)
                if (!fg->TextMatrix(row, 6).isEmpty()) {
                    fg->setRow(row);
                    break;
                }
        fg->setCol(0);
    }
    if (watched == fg && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && !(key->modifiers() & ~Qt::KeypadModifier)) {
            ToggleTick(fg->Row());
            fg->setCol(0);
            fg->Refresh();
            return true;
        }
    }
    if (watched == cmdUpdate && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // A disabled button still shows its filter the click; while a
            // check or a run is at work, Reset would empty the manifest under it.
            if (cmdUpdate->isEnabled()) mnuReset->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void frmMain::Form_Unload(int& cancel) {
    if (m_runningUpdate || m_checking) {
        // Closing during a check or a run cancels the transfer or the
        // unpacking at work: its row reads unsuccessful, no further row
        // starts, and the window unloads, and the caller starts again, once
        // the run has ended.
        m_closeAfterRun = true;
        cancel = 1;
        m_checkInet->Cancel();
        Inet1->Cancel();
        return;
    }
    try {
        Inet1->Cancel();
        RestartCaller();
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e) + QStringLiteral(" in Form_Unload"));
    }
    m_xmlServerDoc = {};
    m_xmlLocalDoc = {};
    Inet1->Cancel();
}

void frmMain::RestartCaller() {
    if (m_commandLine.isEmpty() || m_commandLine.front().isEmpty()) return;
    const QString program = FindFileIgnoringCase(AppPath(), m_commandLine.front());
    QString error;
    if (!shell::Shell::StartDetached(program, m_commandLine.mid(1), &error, AppPath()))
        throw Error(errors::FileNotFound,
                    error.isEmpty() ? QStringLiteral("File not found") : error,
                    QStringLiteral("Form_Unload"));
}

int frmMain::TickAt(int row) const {
    if (row < 0 || row >= fg->Rows()) return 0;
    const int oldRow = fg->Row();
    const int oldCol = fg->Col();
    auto* grid = const_cast<FlexGrid*>(fg);
    grid->setRow(row);
    grid->setCol(0);
    const int index = ImageList1->IndexOf(grid->CellPicture());
    grid->setRow(oldRow);
    grid->setCol(oldCol);
    return index;
}

} // namespace korvel::nimbrel
