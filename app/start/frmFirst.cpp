/*
 * Builds and runs the start window: a white client holding image buttons, pictures for locale and
 * product line that open their lists, a grid for the panel table and question screens, and a
 * hidden progress bar. The constructor creates every control before it wires any signal. Form_Load
 * fills the locale list, then the product line list, then the grid for the chosen product line,
 * and lays the controls out again once the names are known. Every list choice passes through
 * SelectListEntry to its click handler, which changes the shared module paths and stored settings.
 * Activation runs one update check, and unloading this form unloads the other open forms.
 */
#include "app/start/frmFirst.h"

#include "app/core/FormHelpers.h"
#include "app/core/ModuleState.h"
#include "app/core/Startup.h"
#include "app/core/UpdateCheck.h"
#include "app/core/XmlLoading.h"
#include "app/editor/EditorOperations.h"
#include "app/start/ListDropDown.h"
#include "app/start/StartPictures.h"
#include "platform/common/AppPath.h"
#include "platform/common/Error.h"
#include "platform/common/StringTable.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/ImageList.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/FormRegistry.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>

namespace korvel {

namespace {

// The settings section shared by the Locale, ProductLine and Show Tips at Startup keys.
const QString kOptions = QStringLiteral("Options");

QFont namedFont(const QString& family, double points, bool bold = false) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The label paints no background of its own, so the white client or the picture beneath it shows
// through.
QLabel* transparentLabel(QWidget* parent, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// Only the WindowText role changes; every other colour in the widget's palette stays as it was.
void setTextColor(QWidget* widget, OleColor color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Colors::ToQColor(color));
    widget->setPalette(palette);
}

// Sets the size only; the position is left as it is.
void sizeTwips(QWidget* widget, double width, double height) {
    Twips::SetWidth(*widget, width);
    Twips::SetHeight(*widget, height);
}

// The locale's logo is optional: without a readable logo.gif the box is empty.
void showLogo(QLabel* logo, const QString& imagesPath) {
    try {
        logo->setPixmap(Picture::LoadFromFile(imagesPath + QStringLiteral("/logo.gif")).Pixmap());
    } catch (const Error&) {
        logo->clear();
    }
}

} // namespace

frmFirst::frmFirst(QWidget* parent) : Form(QStringLiteral("frmFirst"), parent) {
    StringTable::Register({{1087, QStringLiteral("Exit")},
                           {1090, QStringLiteral("Open an Existing Specification Template")},
                           {1091, QStringLiteral("Korvel")},
                           {1124, QStringLiteral("Specification is being generated...")}});
    // The controls must exist before connectEvents, which reaches them through the accessors that
    // are null until then.
    buildControls();
    connectEvents();
}

frmFirst::~frmFirst() {
    // The editor gets an empty callback, so it no longer holds a route back to this form once the
    // form is destroyed.
    EditorOperations::SetReturnToStartWindow({});
    // The file dialog is created without a parent, so Qt does not delete it with the form; it is
    // deleted here.
    delete dlgCommonDialog();
}

frmFirst* frmFirst::Loaded() {
    // Null when no frmFirst is registered; the editor's return callback checks for that before
    // using it.
    return FormRegistry::Find<frmFirst>(QStringLiteral("frmFirst"));
}

void frmFirst::buildControls() {
    auto* client = new QWidget(this);
    setCentralWidget(client);
    client->setAutoFillBackground(true);
    QPalette background = client->palette();
    background.setColor(QPalette::Window, Colors::ToQColor(0x00FFFFFF));
    client->setPalette(background);
    // Tracking plus the event filter let plain mouse moves over the background reach this form
    // without a button held.
    client->setMouseTracking(true);
    client->installEventFilter(this);
    setMouseTracking(true);

    m_imgSelect = new ImageList(this);
    m_ImgDatasheet = new ImageList(this);
    m_ImageList1 = new ImageList(this);
    StartPictures::FillSelectList(*imgSelect());
    StartPictures::FillDatasheetList(*ImgDatasheet());
    StartPictures::FillTickList(*ImageList1());

    m_imgLogo = new QLabel(client);
    imgLogo()->setObjectName(QStringLiteral("imgLogo"));
    sizeTwips(imgLogo(), 2175, 492);
    imgLogo()->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_lblName = transparentLabel(client);
    lblName()->setObjectName(QStringLiteral("lblName"));
    lblName()->setFont(namedFont(QStringLiteral("Verdana"), 9.6));
    setTextColor(lblName(), Colors::ButtonShadow);
    sizeTwips(lblName(), 4215, 375);
    // Centred in its box the text would reach below the rule under the top bar.
    lblName()->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_line1 = new QWidget(client);
    line1()->setObjectName(QStringLiteral("line1"));
    line1()->setAutoFillBackground(true);
    QPalette rule = line1()->palette();
    rule.setColor(QPalette::Window, Colors::ToQColor(Colors::ButtonShadow));
    line1()->setPalette(rule);

    // The number picks the resting picture from imgSelect; cmdUpdate's 9 is the same face
    // SetUpdateButtonState restores when no update is found.
    auto makeButton = [&](const char* name, int face) {
        auto* b = new ImageButton(client);
        b->setObjectName(QString::fromLatin1(name));
        b->setPicture(imgSelect()->Item(face));
        return b;
    };
    m_cmdEdit = makeButton("cmdEdit", 7);
    m_cmdUpdate = makeButton("cmdUpdate", 9);
    m_cmdHelp = makeButton("cmdHelp", 11);
    m_cmdExit = makeButton("cmdExit", 13);
    m_cmdBack = makeButton("cmdBack", 3);
    m_cmdNext = makeButton("cmdNext", 5);

    m_lblupdate = transparentLabel(client, QStringLiteral("New updates ready to download!"));
    lblupdate()->setObjectName(QStringLiteral("lblupdate"));
    // At the top of its box: centred, the text would reach the rule under the top bar.
    lblupdate()->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblupdate()->setFont(namedFont(QStringLiteral("Verdana"), 8.4));
    setTextColor(lblupdate(), Colors::ButtonShadow);
    sizeTwips(lblupdate(), 2895, 255);
    lblupdate()->hide();

    const QString productLineTip = QStringLiteral("Click here to change product line");
    m_lbProductLine = transparentLabel(client, QStringLiteral("Product Line : "));
    lbProductLine()->setObjectName(QStringLiteral("lbProductLine"));
    lbProductLine()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbProductLine()->setFont(namedFont(QStringLiteral("Arial"), 8.4));
    sizeTwips(lbProductLine(), 1215, 255);
    m_cmdProductLine = new ImageButton(client);
    cmdProductLine()->setObjectName(QStringLiteral("cmdProductLine"));
    cmdProductLine()->setPicture(StartPictures::ProductLinePicture());
    cmdProductLine()->setToolTip(productLineTip);
    m_lblProductLine = new ImageButton(client);
    lblProductLine()->setObjectName(QStringLiteral("lblProductLine"));
    lblProductLine()->setAttribute(Qt::WA_TranslucentBackground);
    lblProductLine()->setFont(namedFont(QStringLiteral("Arial"), 8.4));
    setTextColor(lblProductLine(), 0x00404040);
    lblProductLine()->setToolTip(productLineTip);
    sizeTwips(lblProductLine(), 1812, 252);

    m_cmdLocale = new ImageButton(client);
    cmdLocale()->setObjectName(QStringLiteral("cmdLocale"));
    cmdLocale()->setPicture(StartPictures::LocalePicture());
    cmdLocale()->setToolTip(QStringLiteral("Click here to change locale"));
    m_lbLocale = transparentLabel(client);
    lbLocale()->setObjectName(QStringLiteral("lbLocale"));
    lbLocale()->setFont(namedFont(QStringLiteral("Arial"), 8.4));
    setTextColor(lbLocale(), 0x00404040);
    sizeTwips(lbLocale(), 3132, 252);
    Twips::SetTop(*lbLocale(), 240);
    // The labels lie on their pictures and let the clicks through to them.
    lbLocale()->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_cmbProductLine = new QListWidget(client);
    cmbProductLine()->setObjectName(QStringLiteral("cmbProductLine"));
    cmbProductLine()->setFont(namedFont(QStringLiteral("Arial"), 9, true));
    // Only the heights are set here; the lists stay hidden until their picture is clicked.
    Twips::SetHeight(*cmbProductLine(), 672);
    cmbProductLine()->hide();
    m_cmbLocale = new QListWidget(client);
    cmbLocale()->setObjectName(QStringLiteral("cmbLocale"));
    cmbLocale()->setFont(namedFont(QStringLiteral("Arial"), 9, true));
    Twips::SetHeight(*cmbLocale(), 1320);
    cmbLocale()->hide();

    m_fgFlexGrid = new FlexGrid(client);
    fgFlexGrid()->setObjectName(QStringLiteral("fgFlexGrid"));
    fgFlexGrid()->setFixedRows(0);
    fgFlexGrid()->setFixedCols(0);
    fgFlexGrid()->setRows(1);
    fgFlexGrid()->setCols(6);
    fgFlexGrid()->setWordWrap(true);
    fgFlexGrid()->setBackColorBkg(0x00FFFFFF);
    // The panel table and the question screens are read and clicked, never
    // edited: a current-cell box would only cover their pictures.
    fgFlexGrid()->setFocusRect(FlexGrid::FocusNone);
    // Mouse events on a scrolling view arrive at its viewport, so the filter is installed on both
    // the grid and the viewport.
    fgFlexGrid()->installEventFilter(this);
    fgFlexGrid()->viewport()->installEventFilter(this);

    m_pbar = new QProgressBar(client);
    pbar()->setObjectName(QStringLiteral("pbar"));
    pbar()->setRange(0, 100);
    pbar()->setTextVisible(false);
    sizeTwips(pbar(), 1095, 120);
    Twips::SetTop(*pbar(), 705);
    pbar()->hide();
    m_lblpbar = transparentLabel(client);
    lblpbar()->setObjectName(QStringLiteral("lblpbar"));
    setTextColor(lblpbar(), Colors::ApplicationWorkspace);
    sizeTwips(lblpbar(), 2415, 255);
    Twips::SetTop(*lblpbar(), 660);
    lblpbar()->hide();

    m_dlgCommonDialog = new FileDialog;

    m_txBox = new QPlainTextEdit(client);
    txBox()->setObjectName(QStringLiteral("txBox"));
    txBox()->hide();

    // Tab follows the window as it reads: the lists' pictures and the buttons
    // from left to right, then the grid. The name on the product line picture
    // is part of that picture, not a stop of its own. Back and Next stand
    // where Update and Help do on the question screens.
    lblProductLine()->setFocusPolicy(Qt::NoFocus);
    // Each pass chains the previous widget to the next, so tab runs from cmdLocale through the
    // buttons to the grid.
    QWidget* previous = cmdLocale();
    for (QWidget* next :
         std::initializer_list<QWidget*>{cmdProductLine(), cmdEdit(), cmdUpdate(), cmdBack(),
                                         cmdHelp(), cmdNext(), cmdExit(), fgFlexGrid()}) {
        setTabOrder(previous, next);
        previous = next;
    }

    // The lists open over the grid.
    cmbProductLine()->raise();
    cmbLocale()->raise();
    lblProductLine()->raise();
    lbLocale()->raise();
}

void frmFirst::connectEvents() {
    // The six command buttons share the handlers for press, release and hover, each told which
    // button fired.
    for (ImageButton* b : {cmdBack(), cmdNext(), cmdEdit(), cmdUpdate(), cmdHelp(), cmdExit()}) {
        connect(b, &ImageButton::MouseDown, this, [this, b] { ButtonDown(b); });
        connect(b, &ImageButton::MouseUp, this, [this, b] { ButtonUp(b); });
        connect(b, &ImageButton::MouseMove, this, [this, b] { HoverOver(b); });
    }
    connect(cmdBack(), &ImageButton::Click, this, &frmFirst::cmdBack_Click);
    connect(cmdNext(), &ImageButton::Click, this, &frmFirst::cmdNext_Click);
    connect(cmdEdit(), &ImageButton::Click, this, &frmFirst::cmdEdit_Click);
    connect(cmdUpdate(), &ImageButton::Click, this, &frmFirst::cmdUpdate_Click);
    connect(cmdHelp(), &ImageButton::Click, this, &frmFirst::cmdHelp_Click);
    connect(cmdExit(), &ImageButton::Click, this, &frmFirst::cmdExit_Click);

    connect(cmdProductLine(), &ImageButton::Click, this, [this] { cmbProductLine()->show(); });
    connect(lblProductLine(), &ImageButton::Click, this, [this] { cmbProductLine()->show(); });
    connect(cmdLocale(), &ImageButton::Click, this, [this] { cmbLocale()->show(); });

    connect(cmbLocale(), &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        SelectListEntry(cmbLocale(), cmbLocale()->row(item));
    });
    connect(cmbProductLine(), &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        SelectListEntry(cmbProductLine(), cmbProductLine()->row(item));
    });
    // Picks from ListDropDown go through the same SelectListEntry as clicks, so both paths run the
    // same handler.
    for (QListWidget* list : {cmbLocale(), cmbProductLine()})
        connect(new ListDropDown(list), &ListDropDown::Picked, this,
                [this, list](int row) { SelectListEntry(list, row); });

    connect(fgFlexGrid(), &FlexGrid::MouseDown, this, &frmFirst::fgFlexGrid_MouseDown);
    connect(fgFlexGrid(), &FlexGrid::MouseUp, this, &frmFirst::fgFlexGrid_MouseUp);
}

// Gives callers that know only StartOperations the loaded start window, or null.
StartOperations* StartOperations::Loaded() {
    return frmFirst::Loaded();
}

QString frmFirst::LocaleChosen() const {
    return ListText(cmbLocale());
}

QString frmFirst::ListText(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    // Empty when no row is current or the current row is not selected; the click handlers treat
    // empty as no choice.
    return item && item->isSelected() ? item->text() : QString();
}

bool frmFirst::IsPlainFileName(const QString& name) {
    // "spec.xml" passes; "sub/spec.xml", "sub\spec.xml" and ".." do not.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QStringLiteral("..");
}

void frmFirst::SelectListEntry(QListWidget* list, int index) {
    {
        // Blocked so that changing the row emits nothing; the handler is then called once
        // directly, even when the row was already current.
        const QSignalBlocker block(list);
        list->setCurrentRow(index);
    }
    if (list == cmbLocale())
        cmbLocale_Click();
    else
        cmbProductLine_Click();
}

void frmFirst::SetCurrentCellAlignments() {
    fgFlexGrid()->setCellAlignment(FlexGrid::LeftCenter);
    fgFlexGrid()->setCellPictureAlignment(FlexGrid::CenterCenter);
}

// ---- load, activation, unload ----------------------------------------------

void frmFirst::Form_Load() {
    // Any value other than 2 becomes 1; cmdHelp_Click maps these two values to wizard steps N2 and
    // N1.
    if (lStartScreen != 2) lStartScreen = 1;
    // The editor's New and Back come back here: to the panel table, or to the
    // question screen as it was left.
    EditorOperations::SetReturnToStartWindow([](bool panelTable) {
        frmFirst* start = Loaded();
        if (!start) return;
        start->Show();
        if (panelTable) {
            start->cmdNewClicked();
            start->repaint();
        } else {
            start->RebindQuestionScreens();
        }
    });
    // A failure skips the remaining steps and is reported, but the window is still maximized
    // below.
    try {
        cmdExit()->setToolTip(StringTable::LoadResString(1087));
        cmdEdit()->setToolTip(StringTable::LoadResString(1090));
        lblName()->setText(StringTable::LoadResString(1091) + sVersionText);
        showLogo(imgLogo(), sImagesPath);
        SetCurrentCellAlignments();
        // Sized to the whole primary screen before the first layout, so LayoutControls works from
        // the full size.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->size());
        setWindowTitle(sAppTitle);
        cmdNext()->hide();
        cmdBack()->hide();
        LayoutControls();
        // The locale comes first because its handler sets the paths that later steps use. The
        // product line list fills before the grid, which is drawn for the selected product line.
        PopulateLocaleCombo();
        PopulateProductLineCombo();
        PopulateFlexGridScreen1(ListText(cmbProductLine()));
        // The list pictures take the width of the names just listed.
        LayoutControls();
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e));
    }
    SetWindowState(vbMaximized);
}

void frmFirst::Form_Activate() {
    update();
    // The check lets window events run; an activation meanwhile starts no second one.
    if (!bUpdateChecked && !m_checkingUpdates) {
        m_checkingUpdates = true;
        // The window paints before the check starts. Only here: letting events
        // run on every activation hands the activation back and forth between
        // the windows without end.
        QCoreApplication::processEvents();
        // The window stays usable while the server takes its time; the button
        // changes when the answer comes.
        StartUpdateCheck(this, [this](bool available) {
            // bUpdateChecked is set last, after the button shows the answer, so no later
            // activation starts a second check.
            m_checkingUpdates = false;
            SetUpdateButtonState(available);
            bUpdateChecked = true;
        });
    }
}

void frmFirst::SetUpdateButtonState(bool available) {
    if (available) {
        ShowFace(cmdUpdate(), 22);
        // Centres the label under the button. With the button at 6000 twips and 600 wide, and the
        // label 2895 wide, the label's left is 6000 − 1147.5 = 4852.5.
        const double left = Twips::Left(*cmdUpdate()) -
                            (Twips::Width(*lblupdate()) - Twips::Width(*cmdUpdate())) / 2;
        Twips::SetLeft(*lblupdate(), left);
        lblupdate()->show();
    } else {
        ShowFace(cmdUpdate(), 9);
        lblupdate()->hide();
    }
}

void frmFirst::Form_Unload(int& cancel) {
    (void)cancel;
    // The open forms are copied first, because unloading changes the list. The QPointers make a
    // form already deleted by an earlier unload read as null and be skipped.
    std::vector<QPointer<Form>> others;
    const auto& open = Forms();
    // Walks from the last form down to index 1, so the form at index 0 is never taken. With three
    // forms, it collects indexes 2 and 1.
    for (std::size_t i = open.size(); i-- > 1;)
        others.emplace_back(open[i]);
    for (const auto& form : others)
        if (form && form != this && form->IsLoaded()) form->Unload();
}

// ---- lists ------------------------------------------------------------------

void frmFirst::PopulateLocaleCombo() {
    cmbLocale()->clear();
    try {
        // A missing Locales folder throws, and the catch below leaves the list empty.
        QDir root(AppPath() + QStringLiteral("/Locales"));
        if (!root.exists())
            throw Error(errors::PathNotFound, QStringLiteral("Path not found"),
                        QStringLiteral("PopulateLocaleCombo"));
        // The file system's order, as the locales were found at start-up.
        const auto folders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const auto& name : folders)
            if (fnLocaleHasTemplate(name)) cmbLocale()->addItem(name.toUpper());
        // With no locale listed, the label and paths stay as they were.
        if (cmbLocale()->count() == 0) return;
        const QString current = fnGetLocale().toUpper();
        // If the current locale is not in the list, the first entry is chosen.
        int index = 0;
        for (int i = 0; i < cmbLocale()->count(); ++i) {
            if (cmbLocale()->item(i)->text().toUpper() == current) {
                index = i;
                break;
            }
        }
        {
            const QSignalBlocker block(cmbLocale());
            cmbLocale()->setCurrentRow(index);
        }
        lbLocale()->setText(cmbLocale()->item(index)->text());
        // Called directly because the signals were blocked while the row was set; this applies the
        // chosen locale's paths and logo.
        cmbLocale_Click();
    } catch (const std::exception&) {
        // The list keeps what was added.
    }
}

void frmFirst::PopulateProductLineCombo() {
    cmbProductLine()->clear();
    try {
        const xml::Node lines =
            xmlDoc.documentElement().selectSingleNode(QStringLiteral("ProductLines"));
        if (lines.isNull())
            throw Error(errors::ObjectNotSet, QStringLiteral("Object variable not set"),
                        QStringLiteral("PopulateProductLineCombo"));
        if (!lines.hasChildNodes()) return;
        for (const auto& line : lines.childNodes())
            cmbProductLine()->addItem(line.attributes().item(0).text());
        const QString stored =
            GetSetting(SettingsAppName(), kOptions, QStringLiteral("ProductLine"));
        int index = 0;
        // An empty stored value, or one no longer listed, falls back to the first product line.
        if (!stored.isEmpty()) {
            for (int i = 0; i < cmbProductLine()->count(); ++i) {
                if (cmbProductLine()->item(i)->text() == stored) {
                    index = i;
                    break;
                }
            }
        }
        // Runs cmbProductLine_Click, which also writes the choice back to the settings.
        SelectListEntry(cmbProductLine(), index);
    } catch (const std::exception&) {
        // The fill ends with what was added.
    }
}

void frmFirst::cmbLocale_Click() {
    const QString text = ListText(cmbLocale());
    if (text.isEmpty()) return;
    // A switch happens whole or not at all: what it changed before a failure
    // goes back, so the list, the label, the paths and the setting agree.
    const QString subPath = sLocaleSubPath, imagesPath = sImagesPath, localePath = sLocalePath,
                  templatePath = sLocaleTemplatePath, label = lbLocale()->text(),
                  setting = GetSetting(SettingsAppName(), kOptions, QStringLiteral("Locale"));
    const QPixmap logo = imgLogo()->pixmap();
    bool switching = false;
    try {
        const QString chosen = sLocalesFolder + text;
        // The comparison ignores case, so choosing the current locale again changes nothing and
        // only hides the list and redraws the grid.
        if (chosen.toUpper() != sLocaleSubPath.toUpper()) {
            switching = true;
            // The name shown and stored is the listed one; the paths follow
            // the folder as it is on disk.
            lbLocale()->setText(text);
            sLocaleSubPath = sLocalesFolder + LocaleFolderName(text);
            SaveSetting(SettingsAppName(), kOptions, QStringLiteral("Locale"), text);
            sImagesPath = AppPath() + sLocaleSubPath + QStringLiteral("/Images");
            sLocalePath = AppPath() + sLocaleSubPath;
            // The template path is searched under the new locale folder; a throw here rolls back
            // everything set above.
            sLocaleTemplatePath = fnFindTemplateFile(AppPath() + sLocaleSubPath);
            showLogo(imgLogo(), sImagesPath);
            if (Form* guide = FormRegistry::Find(QStringLiteral("frmWiz")))
                QMetaObject::invokeMethod(guide, "LoadNavigateDoc");
            // From here on the document follows the new locale.
            switching = false;
            cmdNewClicked();
        }
        cmbLocale()->hide();
        PopulateFlexGridScreen1(ListText(cmbProductLine()));
    } catch (const std::exception&) {
        if (!switching) return; // the handling ends at the step that failed
        sLocaleSubPath = subPath;
        sImagesPath = imagesPath;
        sLocalePath = localePath;
        sLocaleTemplatePath = templatePath;
        lbLocale()->setText(label);
        imgLogo()->setPixmap(logo);
        // Nested so that a failure to restore the setting still lets the list go back to the old
        // row.
        try {
            SaveSetting(SettingsAppName(), kOptions, QStringLiteral("Locale"), setting);
        } catch (const std::exception&) {
        }
        // Blocked so that restoring the old row does not call this handler again; the row whose
        // text equals the old label becomes current.
        const QSignalBlocker block(cmbLocale());
        for (int i = 0; i < cmbLocale()->count(); ++i)
            if (cmbLocale()->item(i)->text() == label) cmbLocale()->setCurrentRow(i);
    }
}

void frmFirst::cmbProductLine_Click() {
    try {
        const QString text = ListText(cmbProductLine());
        lblProductLine()->setText(text);
        cmbProductLine()->hide();
        PopulateFlexGridScreen1(text);
        // Saved last, so a failure while drawing the grid leaves the stored product line
        // unchanged.
        SaveSetting(SettingsAppName(), kOptions, QStringLiteral("ProductLine"), text);
    } catch (const std::exception&) {
        // The setting stays as it was.
    }
}

// ---- the other buttons ------------------------------------------------------

int frmFirst::AskEditorSave() {
    // Without the editor there is nothing unsaved to ask about.
    EditorOperations* editor = EditorOperations::Loaded();
    // With no editor loaded, the answer is no, meaning nothing needs saving.
    return editor ? editor->askSave() : static_cast<int>(vbNo);
}

void frmFirst::cmdUpdate_Click() {
    try {
        cmbProductLine()->hide();
        // The form unloads only when the utility reports that it started; otherwise the program
        // keeps running.
        if (fnRunUpdateUtility()) Unload();
    } catch (const std::exception& e) {
        // An update utility that exists but does not start leaves the program running.
        MsgBox(QStringLiteral("cmdUpdate error ") + DescribeError(e));
    }
}

void frmFirst::cmdHelp_Click() {
    cmbProductLine()->hide();
    // Stores "0" under the tips key each time help is opened.
    SaveSetting(SettingsAppName(), kOptions, QStringLiteral("Show Tips at Startup"),
                QStringLiteral("0"));
    // The wizard opens at the step that matches the current start screen.
    sWizardStep = lStartScreen == 2 ? QStringLiteral("N2") : QStringLiteral("N1");
    ShowWizard();
}

void frmFirst::cmdExit_Click() {
    // The editor is asked only when the main form is loaded; a cancel there stops the exit.
    if (bMainFormLoaded && AskEditorSave() == vbCancel) return;
    UnloadAllFormsAndEnd();
}

} // namespace korvel
