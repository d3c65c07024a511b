/*
 * Builds and wires the editor's main window: a client area holding the toolbar, tree, flex grid,
 * help text, rich text box, titles, splitter bars and status bar, plus the menus and the
 * tree-and-grid context menu. The constructor creates the controls first, then row fitting, menus,
 * toolbar and event connections, since the later steps reach the controls through their accessors.
 * Most handlers run inside guarded, so an exception becomes a message box and the handler returns.
 * The client area's resize calls LayoutNow, which places the toolbar and status bar itself and
 * passes the rest to SizeControls. Form_Load and Form_Unload set and clear shared state such as
 * bMainFormLoaded, bCanExitApp and the document paths.
 */
#include "app/editor/frmMain.h"

#include "app/core/FormHelpers.h"
#include "app/core/ModuleState.h"
#include "app/core/Paragraph.h"
#include "app/editor/EditorLayout.h"
#include "app/editor/EditorPictures.h"
#include "app/editor/OutlineRefresh.h"
#include "app/editor/SplitterBar.h"
#include "app/editor/frmAbout.h"
#include "app/editor/frmBrowser.h"
#include "platform/common/AppPath.h"
#include "platform/common/Error.h"
#include "platform/common/StringTable.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace korvel {

namespace {

// Lays the window out whenever its client area changes size, after the
// toolbar and the status bar took their places at the top and the bottom.
class ClientArea : public QWidget {
public:
    // Keeps the owner only to call LayoutNow; as the owner's child it is destroyed with it.
    ClientArea(frmMain* owner) : QWidget(owner), m_owner(owner) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // Called on every size change of the client area, after the base handler.
        m_owner->LayoutNow();
    }

private:
    frmMain* m_owner;
};

// An event handler's failure is reported; it never reaches the event loop.
template <typename F> void guarded(F&& handler) {
    // Only std::exception is caught; the message box shows DescribeError's text and control
    // returns normally to the caller.
    try {
        handler();
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e));
    }
}

} // namespace

frmMain::frmMain(QWidget* parent)
    : Form(QStringLiteral("frmMain"), parent), m_refresh(std::make_unique<OutlineRefresh>()) {
    // The toolbar tooltip ids that Form_Load looks up, registered before any lookup.
    StringTable::Register({{1034, QStringLiteral("Back")},
                           {1118, QStringLiteral("New")},
                           {1119, QStringLiteral("Open")},
                           {1085, QStringLiteral("Save")},
                           {1115, QStringLiteral("Header/Footer Setup")},
                           {1083, QStringLiteral("Create MSWord File")}});
    setWindowTitle(QStringLiteral("Korvel"));
    // Controls first: the later build steps use the accessors, which are null until buildControls
    // sets them.
    buildControls();
    buildRowFitting();
    buildMenus();
    buildToolbar();
    connectEvents();
}

frmMain::~frmMain() = default;

// The loaded frmMain, or null when none is registered as loaded; EditorOperations::Loaded returns
// this same window.
frmMain* frmMain::Loaded() {
    return FormRegistry::Find<frmMain>(QStringLiteral("frmMain"));
}

EditorOperations* EditorOperations::Loaded() {
    return frmMain::Loaded();
}

EditorOperations* EditorOperations::Load() {
    // Loads the editor through the registry, unlike Loaded, which only finds one.
    return FormRegistry::Load<frmMain>(QStringLiteral("frmMain"));
}

void frmMain::buildControls() {
    m_client = new ClientArea(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);

    m_ImageList1 = new ImageList(this);
    ImageList1()->setObjectName(QStringLiteral("ImageList1"));
    // The tree's seven pictures, items 1 to 7.
    for (int i = 1; i <= 7; ++i)
        ImageList1()->Add(EditorPictures::Tree(i));

    m_tvTreeView = new TreeView(m_client);
    tvTreeView()->setObjectName(QStringLiteral("tvTreeView"));
    tvTreeView()->setImageList(ImageList1());
    tvTreeView()->setLineStyle(TreeView::RootLines);
    tvTreeView()->setIndentation(editorlayout::kTreeIndentation);

    m_fgFlexGrid = new FlexGrid(m_client);
    fgFlexGrid()->setObjectName(QStringLiteral("fgFlexGrid"));
    // Three columns with one fixed header row and no data rows at start.
    fgFlexGrid()->setCols(3);
    fgFlexGrid()->setRows(1);
    fgFlexGrid()->setFixedRows(1);
    fgFlexGrid()->setFixedCols(0);
    fgFlexGrid()->setWordWrap(true);
    fgFlexGrid()->setScrollBars(FlexGrid::ScrollVertical);

    m_lbHelp = new QPlainTextEdit(m_client);
    lbHelp()->setObjectName(QStringLiteral("lbHelp"));
    lbHelp()->setReadOnly(true);
    // Read only and framed by nothing, it shows no focus: Tab passes it by.
    lbHelp()->setFocusPolicy(Qt::ClickFocus);
    lbHelp()->setFrameShape(QFrame::NoFrame);
    lbHelp()->setAutoFillBackground(true);
    {
        QPalette pal = lbHelp()->palette();
        // The help text's background is given the button-face colour.
        pal.setColor(QPalette::Base, Colors::ToQColor(Colors::ButtonFace));
        lbHelp()->setPalette(pal);
    }
    lbHelp()->hide();

    m_txBox = new RichTextBox(m_client);
    txBox()->setObjectName(QStringLiteral("txBox"));
    txBox()->hide();

    m_picTitles = new QWidget(m_client);
    picTitles()->setObjectName(QStringLiteral("picTitles"));
    // Heights and positions here are in twips; 15 twips are about one pixel at 96 dots per inch.
    Twips::SetHeight(*picTitles(), 15);
    picTitles()->hide();
    m_lblTitle[0] = new QLabel(QStringLiteral(" TreeView:"), m_client);
    m_lblTitle[1] = new QLabel(QStringLiteral(" ListView:"), m_client);
    for (int i = 0; i < 2; ++i) {
        lblTitle()[i]->setObjectName(QStringLiteral("lblTitle%1").arg(i));
        lblTitle()[i]->setFrameShape(QFrame::Box);
        lblTitle()[i]->hide();
    }

    m_imgSplitter = new SplitterBar(Qt::Vertical, m_client);
    imgSplitter()->setObjectName(QStringLiteral("imgSplitter"));
    // The vertical splitter starts 5400 twips from the left; LayoutNow passes its left edge, in
    // twips, to SizeControls.
    Twips::SetLeft(*imgSplitter(), 5400);
    Twips::SetWidth(*imgSplitter(), 40);
    m_imgSplitter2 = new SplitterBar(Qt::Horizontal, m_client);
    imgSplitter2()->setObjectName(QStringLiteral("imgSplitter2"));
    Twips::SetHeight(*imgSplitter2(), 100);
    // Both grey bars are made in one loop through pointers to the member fields, so each member
    // gets its own widget, hidden at start.
    for (QWidget** bar : {&m_picSplitter, &m_picSplitter2}) {
        *bar = new QWidget(m_client);
        (*bar)->setAutoFillBackground(true);
        QPalette pal = (*bar)->palette();
        pal.setColor(QPalette::Window, Colors::ToQColor(0x00808080));
        (*bar)->setPalette(pal);
        (*bar)->hide();
    }
    picSplitter()->setObjectName(QStringLiteral("picSplitter"));
    picSplitter2()->setObjectName(QStringLiteral("picSplitter2"));

    // A child of the client area rather than the window's own status bar, so LayoutNow places it
    // at the bottom itself.
    m_sbStatusBar = new QStatusBar(m_client);
    sbStatusBar()->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBar()->setSizeGripEnabled(false);
    m_statusPanel1 = new QLabel(sbStatusBar());
    statusPanel1()->setObjectName(QStringLiteral("sbStatusBar_Panel1"));
    // Stretch 1 lets the single panel fill the bar's width.
    sbStatusBar()->addWidget(statusPanel1(), 1);
}

void frmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    // Every action gets an object name so it can be found with findChild, as Form_Load does for
    // the toolbar's actions.
    auto add = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // Connects an action to a member-function pointer; the lambda copies the pointer and calls it
    // through guarded.
    auto command = [this, &add](QMenu* menu, const char* name, const QString& caption,
                                auto handler) {
        QAction* a = add(menu, name, caption);
        connect(a, &QAction::triggered, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
        return a;
    };
    auto title = [bar](const char* name, const QString& caption) {
        QMenu* menu = bar->addMenu(caption);
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };

    QMenu* file = title("mnuFile", QStringLiteral("&File"));
    // Access keys ("&") and the desktop's usual shortcuts; the captions are
    // the menu's fixed texts.
    command(file, "mnuFileNew", QStringLiteral("&New"), &frmMain::mnuFileNew_Click)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    command(file, "mnuFileOpen", QStringLiteral("&Open..."), &frmMain::mnuFileOpen_Click)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    command(file, "mnuFileSave", QStringLiteral("&Save"), &frmMain::mnuFileSave_Click)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    command(file, "mnuFileSaveAs", QStringLiteral("Save &As"), &frmMain::mnuFileSaveAs_Click)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    file->addSeparator()->setObjectName(QStringLiteral("mnuFileBar1"));
    command(file, "mnuFileExit", QStringLiteral("E&xit"), &frmMain::mnuFileExit_Click)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));

    QMenu* props = title("mnuDocumentProperties", QStringLiteral("&Document Properites"));
    command(props, "mnuSelectForamt", QStringLiteral("Select &Format"),
            &frmMain::mnuSelectFormat_Click);
    command(props, "mnuHeaderFooter", QStringLiteral("&Header and Footer"),
            &frmMain::mnuHeaderFooter_Click);

    QMenu* generate = title("mnuGenerateSpecification", QStringLiteral("&Generate Specification"));
    command(generate, "mnuCreateWordFile", QStringLiteral("Create &MSWord File"),
            &frmMain::ExportToWord);

    QMenu* catalog = title("mnuProductCatalog", QStringLiteral("&Product Catalog"));
    command(catalog, "mnuOnlineProductCatalog", QStringLiteral("&Online Product Catalog"),
            &frmMain::mnuOnlineProductCatalog_Click);

    QMenu* help = title("mnuHelp", QStringLiteral("&Help"));
    // The guide, once closed, comes back by key as well as by the toolbar's Help.
    command(help, "mnuHelpWizard", QStringLiteral("&What to Do Next"),
            &frmMain::mnuHelpWizard_Click)
        ->setShortcut(QKeySequence(Qt::Key_F1));
    command(help, "mnuHelpAbout", QStringLiteral("&About"), &frmMain::mnuHelpAbout_Click);

    // The context menu of tree and grid.
    m_mnuFlex = new QMenu(QStringLiteral("Flex"), this);
    mnuFlex()->setObjectName(QStringLiteral("mnuFlex"));
    connect(add(mnuFlex(), "AddParagraph", QStringLiteral("&Add Paragraph")), &QAction::triggered,
            this, [this] { guarded([&] { AddParagraph_Click(); }); });
    connect(add(mnuFlex(), "InsertSubParagraph", QStringLiteral("&Insert SubParagraph")),
            &QAction::triggered, this, [this] { guarded([&] { InsertSubParagraph_Click(); }); });
    mnuFlex()->addSeparator()->setObjectName(QStringLiteral("Separator1"));
    connect(add(mnuFlex(), "DeleteParagraph", QStringLiteral("&Delete Paragraph")),
            &QAction::triggered, this, [this] { guarded([&] { DeleteParagraph_Click(); }); });
    mnuFlex()->addSeparator()->setObjectName(QStringLiteral("Separator"));
    connect(add(mnuFlex(), "RestoreParagraphtoDefault",
                QStringLiteral("&Restore Paragraph to Default")),
            &QAction::triggered, this, [this] { fnRestoreParagraphtoDefault(); });
}

void frmMain::mnuOnlineProductCatalog_Click() {
    // Each click makes a new browser window, shown modeless at the catalogue address; the editor
    // keeps no pointer to it.
    auto* browser = new frmBrowser();
    browser->StartingAddress = ProductCatalogURL;
    browser->Show(vbModeless);
}

void frmMain::mnuHelpWizard_Click() {
    ShowWizard();
}

void frmMain::mnuHelpAbout_Click() {
    // Uses the registered About form if there is one, otherwise constructs a new one; a null
    // result from the registry shows nothing.
    Form* about = FormRegistry::IsRegistered(QStringLiteral("frmAbout"))
                      ? FormRegistry::Load(QStringLiteral("frmAbout"))
                      : new frmAbout();
    if (about) about->Show(vbModal);
}

void frmMain::buildToolbar() {
    m_tbToolBar = new QToolBar(m_client);
    tbToolBar()->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar()->setMovable(false);
    tbToolBar()->setIconSize(QSize(24, 24));
    // Each key is the action's object name, its data and the text passed to tbToolBar_ButtonClick;
    // Form_Load finds actions by the same key to set tooltips, and Help, absent from that list,
    // shows its text as its tooltip.
    const struct {
        const char* key;
        EditorPictures::ToolbarIcon icon;
        const char* text;
    } buttons[] = {
        {"Back", EditorPictures::Back, "Back"},       {"New", EditorPictures::New, "New"},
        {"Open", EditorPictures::Open, "Open"},       {"Save", EditorPictures::Save, "Save"},
        {"Header", EditorPictures::Header, "Header"}, {"Word", EditorPictures::Word, "Word"},
        {"Help", EditorPictures::Help, "Help"}};
    for (const auto& b : buttons) {
        QAction* a = tbToolBar()->addAction(QIcon(EditorPictures::Toolbar(b.icon).Pixmap()),
                                            QString::fromLatin1(b.text));
        a->setObjectName(QString::fromLatin1(b.key));
        a->setData(QString::fromLatin1(b.key));
        const QString key = QString::fromLatin1(b.key);
        // The key is copied into the lambda, so each button reports its own key after the loop
        // ends.
        connect(a, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
    }
}

void frmMain::connectEvents() {
    connect(tvTreeView(), &TreeView::NodeClick, this,
            [this](const TreeNodePtr& n) { guarded([&] { tvTreeView_NodeClick(n); }); });
    connect(tvTreeView(), &TreeView::DblClick, this,
            [this] { guarded([&] { tvTreeView_DblClick(); }); });
    connect(tvTreeView(), &TreeView::MouseDown, this, [this](int b, int s, double x, double y) {
        guarded([&] { tvTreeView_MouseDown(b, s, x, y); });
    });
    connect(tvTreeView(), &TreeView::MouseUp, this, [this](int b, int s, double x, double y) {
        guarded([&] { tvTreeView_MouseUp(b, s, x, y); });
    });
    // Expanding or collapsing a node sets the stored tree mouse position back to -1, -1.
    auto forget = [this](const TreeNodePtr&) {
        sngTreeMouseX = -1;
        sngTreeMouseY = -1;
    };
    connect(tvTreeView(), &TreeView::Collapse, this, forget);
    connect(tvTreeView(), &TreeView::Expand, this, forget);
    // The tree taking focus runs the grid's leave-cell handler, as leaving a cell does.
    connect(tvTreeView(), &TreeView::GotFocus, this,
            [this] { guarded([&] { fgflexgrid_LeaveCell(); }); });

    connect(fgFlexGrid(), &FlexGrid::MouseDown, this, [this](int b, int s, double x, double y) {
        guarded([&] { fgFlexGrid_MouseDown(b, s, x, y); });
    });
    connect(fgFlexGrid(), &FlexGrid::EditKey, this,
            [this] { guarded([&] { fgFlexGrid_EditKey(); }); });
    connect(fgFlexGrid(), &FlexGrid::KeyRowChange, this,
            [this] { guarded([&] { fgFlexGrid_KeyRowChange(); }); });
    connect(fgFlexGrid(), &FlexGrid::LeaveCell, this,
            [this] { guarded([&] { fgflexgrid_LeaveCell(); }); });
    connect(fgFlexGrid(), &FlexGrid::Scroll, this,
            [this] { guarded([&] { fgFlexGrid_Scroll(); }); });

    connect(txBox(), &RichTextBox::KeyDown, this, [this](int& keyCode, int shift) {
        // The code is copied before clearing: 13 (Enter) and 27 (Escape) are zeroed through the
        // reference so the text box gets no key, while txbox_KeyDown still receives the original
        // code.
        const int code = keyCode;
        if (code == 13 || code == 27) keyCode = 0;
        guarded([&] { txbox_KeyDown(code, shift); });
    });
    connect(txBox(), &RichTextBox::GotFocus, this, [this] { guarded([&] { txBox_GotFocus(); }); });

    connect(imgSplitter(), &SplitterBar::MouseDown, this,
            [this] { guarded([&] { imgSplitter_MouseDown(); }); });
    connect(imgSplitter(), &SplitterBar::MouseMove, this,
            [this](double x, double) { guarded([&] { imgSplitter_MouseMove(x); }); });
    connect(imgSplitter(), &SplitterBar::MouseUp, this,
            [this] { guarded([&] { imgSplitter_MouseUp(); }); });
    connect(imgSplitter2(), &SplitterBar::MouseDown, this,
            [this] { guarded([&] { imgSplitter2_MouseDown(); }); });
    connect(imgSplitter2(), &SplitterBar::MouseMove, this,
            [this](double, double y) { guarded([&] { imgSplitter2_MouseMove(y); }); });
    connect(imgSplitter2(), &SplitterBar::MouseUp, this,
            [this] { guarded([&] { imgSplitter2_MouseUp(); }); });

    // The callback looks the editor up on each call, so it does nothing while no editor is loaded.
    SetRemoveParagraphCallback([](Paragraph& p) {
        if (frmMain* editor = frmMain::Loaded()) editor->RemoveParagraphFromFlexGridandTreeView(p);
    });
}

void frmMain::LayoutNow() {
    if (!isVisible()) {
        // A hidden window gets no resize events: give it the size it will be
        // shown with, so that rows are measured at the widths they will have.
        if (WindowState() == vbMaximized && screen()) resize(screen()->availableGeometry().size());
        // Activating the layout applies the new size to the hidden window's children before they
        // are measured.
        if (QLayout* l = layout()) l->activate();
    }
    // The toolbar spans the top and the status bar the bottom, each at its preferred height.
    tbToolBar()->setGeometry(0, 0, m_client->width(), tbToolBar()->sizeHint().height());
    const int h = sbStatusBar()->sizeHint().height();
    sbStatusBar()->setGeometry(0, m_client->height() - h, m_client->width(), h);
    // A minimised window keeps the toolbar and status bar placed but skips SizeControls.
    if (WindowState() == vbMinimized) return;
    try {
        // The vertical splitter's left edge in twips is the value SizeControls sizes the rest
        // from.
        double x = Twips::Left(*imgSplitter());
        SizeControls(x);
    } catch (const std::exception& e) {
        // The error is reported with a prefix naming the layout step.
        MsgBox(QStringLiteral("form_resize ") + DescribeError(e));
    }
}

void frmMain::Form_Load() {
    try {
        // The restored bounds; the window opens maximised.
        setGeometry(Twips::ToPixelsX(-48), Twips::ToPixelsY(-48), Twips::ToPixelsX(19296),
                    Twips::ToPixelsY(14088));
        // Maximised after the restored bounds are set, so that restoring the window returns to
        // them.
        SetWindowState(vbMaximized);
        tvTreeView()->setImageList(ImageList1());
        // The same ids the constructor registered; Help has no entry here.
        const std::pair<const char*, long> tips[] = {{"Back", 1034},   {"New", 1118},
                                                     {"Open", 1119},   {"Save", 1085},
                                                     {"Header", 1115}, {"Word", 1083}};
        for (const auto& [key, id] : tips)
            if (QAction* a = tbToolBar()->findChild<QAction*>(QString::fromLatin1(key)))
                a->setToolTip(StringTable::LoadResString(id));
        txBox()->setText(QString());
        txBox()->hide();
        bSaved = false;
        // With no document path yet, the default file in the application folder is used; the title
        // shows the path and the XML path is set to the same value.
        if (sDocumentFilePath.isEmpty())
            sDocumentFilePath = AppPath() + QLatin1Char('/') + sDefaultFileName;
        setWindowTitle(sDocumentFilePath);
        sXMLFilePath = sDocumentFilePath;
        update();
        // These flags are set last, so they stay unset when any earlier step throws.
        bMainFormLoaded = true;
        bCanExitApp = true;
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("Load frmMain ") + DescribeError(e));
    }
}

void frmMain::Form_Unload(int& cancel) {
    // Cancelling the save question cancels the unload through cancel, with nothing cleared.
    if (askSave() == vbCancel) {
        cancel = 1;
        return;
    }
    ClearParagraphCollection();
    bMainFormLoaded = false;
    // UnloadAllFormsAndEnd runs only while bCanExitApp is set; the flag is then set back to true,
    // so clearing it skips the exit for one unload only.
    if (bCanExitApp) UnloadAllFormsAndEnd();
    bCanExitApp = true;
}

void frmMain::changeEvent(QEvent* event) {
    Form::changeEvent(event);
    // Leaving the window commits an open in-place edit.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) fgflexgrid_LeaveCell();
}

} // namespace korvel
