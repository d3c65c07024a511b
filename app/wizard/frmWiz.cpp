/*
 * The step-by-step guide window. sWizardStep names a step "N1" to "N8"; PopulateWizScreen takes
 * that step's title and text from Navigation.xml, and showStep decides which panel and buttons
 * appear: tips, project information, bracket options, header and footer, saving, or Word export.
 * The panels edit the open document xmlDoc. keepShownStep writes a visible panel back before every
 * step change, on Escape, on deactivation and on unload, but only into the document that panel was
 * filled from. While the editor is visible the guide becomes its tool window, and it turns back
 * into a window of its own when the editor hides. Every button handler runs through guarded, so an
 * exception ends as a message box.
 */
#include "app/wizard/frmWiz.h"

#include "app/core/FormHelpers.h"
#include "app/core/ModuleState.h"
#include "app/core/Startup.h"
#include "app/core/TextLines.h"
#include "app/core/XmlLoading.h"
#include "app/editor/EditorOperations.h"
#include "app/start/StartOperations.h"
#include "platform/common/Error.h"
#include "platform/common/Picture.h"
#include "platform/common/StringTable.h"
#include "platform/common/Twips.h"
#include "platform/common/XmlText.h"
#include "platform/controls/RichTextBox.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/EndProgram.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/ScreenFit.h"
#include "platform/settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <limits>

namespace korvel {
namespace {

// Flags for the guide while it is a window of its own; kToolFlags apply while the editor owns it.
constexpr Qt::WindowFlags kOwnFlags =
    Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;
constexpr Qt::WindowFlags kToolFlags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// A stored "1", which is also the default when the setting is absent, keeps the N1 and N2 tips
// steps from showing; chkOption writes "1" or "0".
const QString kTipsKey = QStringLiteral("Show Tips at Startup");

// The standard section titles and their section numbers, which the header and
// footer lists offer and keep in step with each other.
const std::array<std::pair<QString, QString>, 3> kSections{{
    {QStringLiteral("SECTION 13850 - DETECTION and ALARM"), QStringLiteral("13850")},
    {QStringLiteral("SECTION 16721 - FIRE ALARM SYSTEMS"), QStringLiteral("16721")},
    {QStringLiteral("SECTION 16750 - NURSE CALL SYSTEM"), QStringLiteral("16750")},
}};

xml::Node propertyNode(const QString& name) {
    return xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentProperties/") + name);
}

// An element the document lacks is added at the end of DocumentProperties, so
// that Update never loses the texts. True when the document changed.
bool writeProperty(const QString& name, const QString& typed) {
    // The comparison uses the filtered text, so typing that filters down to the stored value
    // counts as no change.
    const QString text = XmlCharactersOnly(typed);
    xml::Node node = propertyNode(name);
    if (node.isNull()) {
        xml::Node props =
            xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentProperties"));
        node = props.appendChild(xmlDoc.createElement(name));
    } else if (node.text() == text) {
        return false;
    }
    node.setText(text);
    return true;
}

// The current text goes first and stays as the edit text. which picks the section titles (0) or
// their numbers (1), and an entry equal to the current text isn't repeated. For a footer of
// "16721", the list reads "16721", "13850", "16750".
void fill(QComboBox* box, const QString& current, int which) {
    box->clear();
    box->addItem(current);
    box->setEditText(current);
    for (const auto& section : kSections) {
        const QString& s = which == 0 ? section.first : section.second;
        if (s != current) box->addItem(s);
    }
}

QPushButton* button(QWidget* parent, const char* name, double l, double t, double w, double h) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    Twips::Move(*b, l, t, w, h);
    return b;
}

QLabel* label(QWidget* parent, const char* name, double l, double t, double w, double h) {
    auto* b = new QLabel(parent);
    b->setObjectName(QLatin1String(name));
    Twips::Move(*b, l, t, w, h);
    return b;
}

// A button's failure is reported in the guide's own words and never reaches the event loop,
// which would end the program with the engineer's work unsaved.
template <typename Handler> auto guarded(const char* procedure, Handler handler) {
    // The message joins the procedure name, " error " and the description, for example
    // "cmdNextStep_Click error ...".
    return [procedure, handler] {
        try {
            handler();
        } catch (const std::exception& e) {
            MsgBox(QString::fromLatin1(procedure) + QStringLiteral(" error ") + DescribeError(e));
        }
    };
}

} // namespace

frmWiz::frmWiz() : Form(QStringLiteral("frmWiz")) {
    // Registered under the numbers that Form_Load, showStep and fillHeaderFooter look up through
    // LoadResString.
    StringTable::Register({{1125, QStringLiteral("What to Do Next")},
                           {1115, QStringLiteral("Header/Footer Setup")},
                           {1113, QStringLiteral("Header")},
                           {1114, QStringLiteral("Footer")},
                           {1120, QStringLiteral("Update")},
                           {1129, QStringLiteral("Save Specification Template")},
                           {1083, QStringLiteral("Create MSWord File")},
                           {1126, QStringLiteral("Don't show this screen again")},
                           {1128, QStringLiteral("Previous Step")},
                           {1008, QStringLiteral("&Close")},
                           {1127, QStringLiteral("Next Step")},
                           {1130, QStringLiteral("Finish")},
                           {1121, QStringLiteral("Paragraph Text:")},
                           {1154, QStringLiteral("Edit Paragraph")},
                           {1131, QStringLiteral("Restore Paragraph to Default")},
                           {1078, QStringLiteral("Delete Paragraph")},
                           {1122, QStringLiteral("Select one or more choices below  or click on "
                                                 "Edit Paragraph to type directly to the "
                                                 "paragraph above")},
                           {1094, QStringLiteral("<< Back")},
                           {1095, QStringLiteral("Next >>")},
                           {1096, QStringLiteral("Accept")}});
    setWindowFlags(kOwnFlags);
    buildControls();
    connectEvents();
    // As in a dialog: Enter presses the focused button, or else the step button;
    // Escape puts the guide away, keeping what its step shows.
    SetDialogKeys(
        [this] {
            auto* focused = qobject_cast<QPushButton*>(focusWidget());
            QPushButton* target = focused && focused->isVisible() ? focused : cmdNextStep();
            // If the target is hidden or disabled, Enter does nothing, even when the step button
            // is usable.
            if (target->isVisible() && target->isEnabled()) target->click();
        },
        guarded("Form_KeyDown", [this] {
            // The shown panel is written back before the guide hides, so Escape never drops an
            // edit.
            keepShownStep();
            Hide();
        }));
}

frmWiz* frmWiz::Loaded() {
    return FormRegistry::Find<frmWiz>(QStringLiteral("frmWiz"));
}

void frmWiz::buildControls() {
    auto* client = new QWidget(this);
    setCentralWidget(client);
    Twips::SetWidth(*this, 8304);
    Twips::SetHeight(*this, 8472);

    m_lblStepName = label(client, "lblStepName", 120, 120, 8055, 375);
    QFont bold = lblStepName()->font();
    bold.setBold(true);
    lblStepName()->setFont(bold);
    m_Line2 = new QFrame(client);
    m_Line2->setObjectName(QStringLiteral("Line2"));
    m_Line2->setStyleSheet(QStringLiteral("background-color: #00ff00;"));
    // One pixel high, given in twips so it matches the other measurements.
    Twips::Move(*m_Line2, 120, 480, 8040, Twips::PerPixelY());

    m_lblstepinfo = new RichTextBox(client);
    lblstepinfo()->setObjectName(QStringLiteral("lblstepinfo"));
    lblstepinfo()->setLocked(true);
    lblstepinfo()->setFrameShape(QFrame::NoFrame);
    // Read only and drawn without a focus mark: Tab passes it by; a click still
    // selects in it for copying.
    lblstepinfo()->setFocusPolicy(Qt::ClickFocus);
    Twips::Move(*lblstepinfo(), 120, 600, 8055, 1455);

    buildProjectPanel();
    frmProjectInformation()->setParent(client);
    Twips::Move(*frmProjectInformation(), 120, 600, 8055, 5415);
    m_frmOptions = new QGroupBox(client);
    frmOptions()->setObjectName(QStringLiteral("frmOptions"));
    Twips::Move(*frmOptions(), 120, 2160, 8055, 5532);
    buildOptionsPanel();

    m_frmHeader = new QGroupBox(client);
    frmHeader()->setObjectName(QStringLiteral("frmHeader"));
    Twips::Move(*frmHeader(), 120, 2040, 8055, 2655);
    m_lblHeader = label(frmHeader(), "lblHeader", 120, 240, 7695, 255);
    m_cmbHeader = new QComboBox(frmHeader());
    cmbHeader()->setObjectName(QStringLiteral("cmbHeader"));
    m_lblFooter = label(frmHeader(), "lblFooter", 120, 1320, 7695, 255);
    m_cmbFooter = new QComboBox(frmHeader());
    cmbFooter()->setObjectName(QStringLiteral("cmbFooter"));
    for (QComboBox* box : {cmbHeader(), cmbFooter()}) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        // Not the line edit's default cut at 32,767 characters.
        box->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    }
    Twips::Move(*cmbHeader(), 120, 600, 7695, 315);
    Twips::Move(*cmbFooter(), 120, 1680, 7695, 315);
    m_cmdUpdateHeaderFooter = button(frmHeader(), "cmdUpdateHeaderFooter", 5880, 2160, 1935, 375);

    // Both share one place; showStep makes the first visible only on N7 and the second only on N8.
    m_cmdSaveTemplate = button(client, "cmdSaveTemplate", 2318, 5160, 3615, 375);
    m_cmdGenerateWord = button(client, "cmdGenerateWord", 2318, 5160, 3615, 375);

    m_frmNavigation = new QFrame(client);
    frmNavigation()->setObjectName(QStringLiteral("frmNavigation"));
    Twips::Move(*frmNavigation(), 120, 7800, 8055, 495);
    auto* rule = new QFrame(frmNavigation());
    rule->setStyleSheet(QStringLiteral("background-color: #00ff00;"));
    Twips::Move(*rule, 0, 0, 8055, Twips::PerPixelY());
    m_chkOption = new QCheckBox(frmNavigation());
    chkOption()->setObjectName(QStringLiteral("chkOption"));
    Twips::Move(*chkOption(), 120, 165, 255, 255);
    m_lblOption = label(frmNavigation(), "lblOption", 480, 165, 2895, 255);
    m_cmdPreviousStep = button(frmNavigation(), "cmdPreviousStep", 3585, 105, 2175, 375);
    m_cmdNextStep = button(frmNavigation(), "cmdNextStep", 5985, 105, 2055, 375);
    // Recorded once, right after layout, so that every step layout can put the navigation row and
    // the window height back to the same values.
    m_navigationTop = frmNavigation()->y();
    m_guideHeight = Twips::ToPixelsY(8868);

    // Until a step shows one, no panel is up; the project fields in particular
    // are written back only from a frame that a step made visible.
    for (QWidget* panel :
         std::initializer_list<QWidget*>{frmProjectInformation(), frmOptions(), frmHeader(),
                                         cmdSaveTemplate(), cmdGenerateWord()})
        panel->setVisible(false);
    cmdPreviousStep()->setVisible(false);
}

void frmWiz::connectEvents() {
    connect(cmdNextStep(), &QPushButton::clicked, this,
            guarded("cmdNextStep_Click", [this] { cmdNextStep_Click(); }));
    connect(cmdPreviousStep(), &QPushButton::clicked, this,
            guarded("cmdPreviousStep_Click", [this] { cmdPreviousStep_Click(); }));
    connect(cmdSaveTemplate(), &QPushButton::clicked, this,
            guarded("cmdSaveTemplate_Click", [this] { cmdSaveTemplate_Click(); }));
    connect(cmdGenerateWord(), &QPushButton::clicked, this,
            guarded("cmdGenerateWord_Click", [this] { cmdGenerateWord_Click(); }));
    connect(cmdUpdateHeaderFooter(), &QPushButton::clicked, this,
            guarded("cmdUpdateHeaderFooter_Click", [this] { cmdUpdateHeaderFooter_Click(); }));
    connect(chkOption(), &QCheckBox::clicked, this,
            guarded("chkOption_Click", [this] { chkOption_Click(); }));
    connect(cmbHeader(), &QComboBox::editTextChanged, this,
            guarded("cmbHeader_Change", [this] { cmbHeader_Change(); }));
    connect(cmbHeader(), &QComboBox::activated, this,
            guarded("cmbHeader_Change", [this] { cmbHeader_Change(); }));
    connect(cmbFooter(), &QComboBox::editTextChanged, this,
            guarded("cmbFooter_Change", [this] { cmbFooter_Change(); }));
    connect(cmbFooter(), &QComboBox::activated, this,
            guarded("cmbFooter_Change", [this] { cmbFooter_Change(); }));

    connect(cmdNext(), &QPushButton::clicked, this,
            guarded("cmdNext_Click", [this] { cmdNext_Click(); }));
    connect(cmdBack(), &QPushButton::clicked, this,
            guarded("cmdBack_Click", [this] { cmdBack_Click(); }));
    connect(cmdApply(), &QPushButton::clicked, this,
            guarded("cmdApply_Click", [this] { cmdApply_Click(); }));
    connect(cmdEdit(), &QPushButton::clicked, this,
            guarded("cmdEdit_Click", [this] { cmdEdit_Click(); }));
    connect(cmdDefaultParagraph(), &QPushButton::clicked, this,
            guarded("cmdDefaultParagraph_Click", [this] { cmdDefaultParagraph_Click(); }));
    connect(cmdDelete(), &QPushButton::clicked, this,
            guarded("cmdDelete_Click", [this] { cmdDelete_Click(); }));
    // guarded returns a callable, which is invoked at once here so that the changed item can be
    // passed through.
    connect(lstOption(), &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        guarded("lstOption_ItemCheck", [this, item] { lstOption_ItemCheck(item); })();
    });
    connect(txbox(), &QTextEdit::textChanged, this, [this] {
        // Only changes while the box is enabled and unlocked count as the engineer's, so text the
        // guide itself loads into a locked box sets nothing. keepShownStep clears the flag after
        // writing back.
        if (txbox()->isEnabled() && !txbox()->Locked()) m_boxEdited = true;
    });
}

void frmWiz::Form_Load() {
    try {
        setWindowTitle(StringTable::LoadResString(1125));
        if (StartOperations* start = StartOperations::Loaded())
            setWindowIcon(start->StartForm().windowIcon());
        cmdNext()->setText(StringTable::LoadResString(1095));
        cmdEdit()->setText(StringTable::LoadResString(1154));
        cmdBack()->setText(StringTable::LoadResString(1094));
        cmdApply()->setText(StringTable::LoadResString(1096));
        lblfrmwiz()->setText(StringTable::LoadResString(1121));
        lblfrmOptions()->setText(StringTable::LoadResString(1122));
        cmdPreviousStep()->setText(StringTable::LoadResString(1128));
        cmdNextStep()->setText(StringTable::LoadResString(1008));
        lblOption()->setText(StringTable::LoadResString(1126));
        cmdDelete()->setText(StringTable::LoadResString(1078));
        cmdDefaultParagraph()->setText(StringTable::LoadResString(1131));
        // The texts are set first so that fitToText sizes the window for them. The window is then
        // placed three quarters of the way across and centred vertically, kept within the screen.
        // An area 1920 wide with a 600-wide frame gives x = left + 990.
        fitToText();
        // Placed once its size follows the font.
        if (const QScreen* s = screen()) {
            const QRect area = s->availableGeometry();
            move(ScreenFit::OnScreen(
                area, frameGeometry().size(),
                {area.left() + static_cast<int>((area.width() - frameGeometry().width()) * 0.75),
                 area.top() + (area.height() - frameGeometry().height()) / 2}));
        }
        lblOptionNone()->setVisible(false);

        LoadNavigateDoc();
        // LoadNavigateDoc unloads the form when Navigation.xml is missing, and then nothing more
        // is set up.
        if (!IsLoaded()) return;
        // Bracket state starts over, as Form_Unload also leaves it.
        sBracketParagraphID.clear();
        lBracketStart = 1;
        lBracketStartBack = 1;
        HideMainEditBox();
        PopulateWizScreen();
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("Load frmwiz ") + DescribeError(e), vbOKOnly);
    }
}

void frmWiz::LoadNavigateDoc() {
    const QString file = sLocalePath + QStringLiteral("/Navigation.xml");
    if (!QFileInfo(file).isFile()) {
        Unload();
        return;
    }
    xmlNavigationDoc = NewValidatingDocument();
    // A parse failure is only reported, and loading goes on.
    if (!xmlNavigationDoc.load(file))
        MsgBox(ParseErrorReport(xmlNavigationDoc.parseError()), vbExclamation);
}

void frmWiz::PopulateWizScreen() {
    try {
        const StartOperations* start = StartOperations::Loaded();
        const QString locale = start ? start->LocaleChosen() : QString();
        // A chosen locale whose name contains "VARDEN" gets its own icon; without a start form the
        // locale is empty and the usual icon is used.
        const QString icon = locale.contains(QLatin1String("VARDEN"))
                                 ? QStringLiteral("/vdicon.ico")
                                 : QStringLiteral("/icon.ico");
        setWindowIcon(QIcon(Picture::LoadFromFile(sImagesPath + icon).Pixmap()));

        const xml::Node step = xmlNavigationDoc.nodeFromID(sWizardStep);
        // Only "N1" to "N8" count; any other value, the empty one included, puts the guide away
        // with its panels.
        const bool known = sWizardStep.size() == 2 && sWizardStep[0] == u'N' &&
                           sWizardStep[1] >= u'1' && sWizardStep[1] <= u'8';
        if (!known) {
            hideWithPanels();
            update();
            return;
        }
        lblStepName()->setText(step.attributeText(QStringLiteral("Title")));
        // N3 keeps its text box hidden, so its text is left as it was.
        if (sWizardStep != QLatin1String("N3")) lblstepinfo()->setText(step.text());
        showStep(sWizardStep);
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("populate wiz screen ") + DescribeError(e), vbOKOnly);
    }
    update();
}

void frmWiz::showStep(const QString& s) {
    const bool tips = s == QLatin1String("N1") || s == QLatin1String("N2");
    if (tips) {
        bool ok = false;
        // Text that isn't a number throws, and PopulateWizScreen reports it. A "0" shows the tips
        // step, while the default "1" hides the guide instead.
        const double shown =
            GetSetting(SettingsAppName(), QStringLiteral("Options"), kTipsKey, QStringLiteral("1"))
                .trimmed()
                .toDouble(&ok);
        if (!ok) throw Error(errors::TypeMismatch, QStringLiteral("Type mismatch"));
        if (shown == 1) {
            hideWithPanels();
            return;
        }
    }
    // Every panel starts hidden, and the branches below turn on only the chosen step's.
    cmdNextStep()->setEnabled(true);
    cmdPreviousStep()->setEnabled(true);
    frmProjectInformation()->setVisible(false);
    frmOptions()->setVisible(false);
    frmHeader()->setVisible(false);
    chkOption()->setVisible(tips);
    lblOption()->setVisible(tips);
    cmdSaveTemplate()->setVisible(s == QLatin1String("N7"));
    cmdGenerateWord()->setVisible(s == QLatin1String("N8"));
    lblstepinfo()->setVisible(s != QLatin1String("N3"));

    if (tips) {
        SetTipsLayout();
        cmdNextStep()->setText(StringTable::LoadResString(1008));
        cmdPreviousStep()->setVisible(false);
        if (s == QLatin1String("N1")) cmdPreviousStep()->setEnabled(false);
        clearWizard();
    } else if (s == QLatin1String("N3")) {
        SetPanelLayout();
        clearWizard();
        // Records which document the panel was filled from, so that keepShownStep can tell when
        // another one has replaced it.
        m_panelDocument = xmlDoc;
        LoadProjectInformation();
        layOutProjectPanel();
        frmProjectInformation()->setVisible(true);
    } else if (s == QLatin1String("N4")) {
        SetPanelLayout();
        frmOptions()->setVisible(true);
        cmdNext()->setEnabled(true);
    } else if (s == QLatin1String("N5")) {
        SetPanelLayout();
        clearWizard();
        m_panelDocument = xmlDoc;
        fillHeaderFooter();
        frmHeader()->setVisible(true);
    } else {
        SetInfoLayout();
        if (s == QLatin1String("N7"))
            cmdSaveTemplate()->setText(StringTable::LoadResString(1129));
        else if (s == QLatin1String("N8"))
            cmdGenerateWord()->setText(StringTable::LoadResString(1083));
    }
    // N3 to N6 get "Next Step" with both step buttons shown, N7 also reads "Next Step", and N8
    // reads "Finish". The tips steps keep the "&Close" set above.
    if (!tips && s != QLatin1String("N7") && s != QLatin1String("N8")) {
        cmdNextStep()->setText(StringTable::LoadResString(1127));
        cmdNextStep()->setVisible(true);
        cmdPreviousStep()->setVisible(true);
    } else if (s == QLatin1String("N7")) {
        cmdNextStep()->setText(StringTable::LoadResString(1127));
    } else if (s == QLatin1String("N8")) {
        cmdNextStep()->setText(StringTable::LoadResString(1130));
    }
    // Each step opens with its step button focused, so that Enter goes on and
    // never presses a button focused on an earlier step.
    cmdNextStep()->setDefault(true);
    cmdNextStep()->setFocus();
    // The owner is settled before Show, so the guide appears as the visible editor's tool window.
    followOwner();
    SetWindowState(vbNormal);
    raise();
    Show(vbModeless);
}

void frmWiz::followOwner() {
    EditorOperations* open = EditorOperations::Loaded();
    QWidget* editor = open ? &open->EditorForm() : nullptr;
    // Only a loaded, visible editor can own the guide; otherwise it stands alone.
    if (editor && !editor->isVisible()) editor = nullptr;
    if (parentWidget() == editor) return;
    // A former owner no longer hides the guide once it stops being its parent.
    if (QWidget* old = parentWidget()) old->removeEventFilter(this);
    const QPoint at = pos();
    // Qt hides a widget when its parent changes, so the position is carried across, and showStep
    // shows it again afterwards.
    setParent(editor, editor ? kToolFlags : kOwnFlags);
    move(at);
    // The editor takes its children with it when it goes; the guide must
    // outlive it (the start window can bring it back).
    if (editor) {
        editor->installEventFilter(this);
        placeBesideText();
    }
}

bool frmWiz::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Hide) {
        watched->removeEventFilter(this);
        // Both values are read before setParent hides the widget, so a guide that was on screen
        // comes back as its own window in the same place.
        const bool shown = isVisible();
        const QPoint at = pos();
        setParent(nullptr, kOwnFlags);
        move(at);
        if (shown) Show(vbModeless);
    }
    return Form::eventFilter(watched, event);
}

void frmWiz::hideWithPanels() {
    // A panel left flagged visible would be written back on a later unload or
    // deactivation, into whatever document is open by then.
    for (QWidget* panel :
         std::initializer_list<QWidget*>{frmProjectInformation(), frmOptions(), frmHeader()})
        panel->setVisible(false);
    Hide();
}

void frmWiz::keepShownStep() {
    // Only into the document the panel was filled from: one that replaced it
    // since (another file, or the template reloaded to drop the changes) gets
    // nothing of it.
    const bool sameDocument = xmlDoc == m_panelDocument;
    // isHidden reads the panel's own flag, not whether the guide is on screen. A panel that a step
    // made visible is therefore still written back after the guide was hidden.
    if (!frmProjectInformation()->isHidden() && sameDocument) SaveProjectInformation();
    // The lists are written only when they differ from what the panel showed, so an untouched
    // panel never marks the document unsaved.
    if (!frmHeader()->isHidden() && sameDocument &&
        (cmbHeader()->currentText() != m_headerShown ||
         cmbFooter()->currentText() != m_footerShown))
        writeHeaderFooter();
    // The options box is written only after an edit by the engineer, and never when it is empty.
    if (!frmOptions()->isHidden() && m_boxEdited && !txbox()->Text().isEmpty()) {
        writeBack();
        m_boxEdited = false;
    }
}

void frmWiz::clearWizard() {
    // An emptied box names no paragraph: Edit, Restore and Delete would act on
    // one the engineer no longer sees.
    forgetShownParagraph();
    enableParagraphButtons();
}

// Every step keeps the window's height and the navigation row where the
// tallest step has them, so the step buttons never move under the mouse.
void frmWiz::SetTipsLayout() {
    // The three layouts differ only in the step text's height: 2455 twips for tips, 1455 for
    // panels and 4455 for the info steps.
    frmNavigation()->move(frmNavigation()->x(), m_navigationTop);
    Twips::SetHeight(*lblstepinfo(), 2455);
    ScreenFit::Resize(*this, {ScreenFit::ClientSize(*this).width(), m_guideHeight});
}

void frmWiz::SetPanelLayout() {
    frmNavigation()->move(frmNavigation()->x(), m_navigationTop);
    Twips::SetHeight(*lblstepinfo(), 1455);
    ScreenFit::Resize(*this, {ScreenFit::ClientSize(*this).width(), m_guideHeight});
}

void frmWiz::SetInfoLayout() {
    frmNavigation()->move(frmNavigation()->x(), m_navigationTop);
    Twips::SetHeight(*lblstepinfo(), 4455);
    ScreenFit::Resize(*this, {ScreenFit::ClientSize(*this).width(), m_guideHeight});
}

void frmWiz::fillHeaderFooter() {
    frmHeader()->setTitle(StringTable::LoadResString(1115));
    cmdUpdateHeaderFooter()->setText(StringTable::LoadResString(1120));
    lblHeader()->setText(StringTable::LoadResString(1113));
    lblFooter()->setText(StringTable::LoadResString(1114));
    const QString header = propertyNode(QStringLiteral("Header")).text();
    const QString footer = propertyNode(QStringLiteral("Footer")).text();
    // The header list offers section titles and the footer list their numbers.
    fill(cmbHeader(), header, 0);
    fill(cmbFooter(), footer, 1);
    // These record what the panel showed, so later writes happen only for real changes.
    m_headerShown = cmbHeader()->currentText();
    m_footerShown = cmbFooter()->currentText();
}

bool frmWiz::writeHeaderFooter() {
    const QString header = cmbHeader()->currentText();
    const QString footer = cmbFooter()->currentText();
    try {
        // Header and footer are one line each in the Word document.
        const bool headerChanged = writeProperty(QStringLiteral("Header"), fnSingleLine(header));
        if (writeProperty(QStringLiteral("Footer"), fnSingleLine(footer)) || headerChanged)
            EditorOperations::MarkUnsaved();
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e), vbOKOnly);
        return false;
    }
    // Recorded only after both writes succeed, so keepShownStep tries a failed write again.
    m_headerShown = header;
    m_footerShown = footer;
    return true;
}

void frmWiz::cmbHeader_Change() {
    // The guard stops the change made below from syncing back through editTextChanged. Choosing
    // "SECTION 16721 - FIRE ALARM SYSTEMS" sets the footer to "16721".
    if (m_syncingHeaderFooter) return;
    for (const auto& [title, number] : kSections) {
        if (cmbHeader()->currentText() != title) continue;
        m_syncingHeaderFooter = true;
        cmbFooter()->setEditText(number);
        m_syncingHeaderFooter = false;
    }
}

void frmWiz::cmbFooter_Change() {
    if (m_syncingHeaderFooter) return;
    for (const auto& [title, number] : kSections) {
        if (cmbFooter()->currentText() != number) continue;
        m_syncingHeaderFooter = true;
        cmbHeader()->setEditText(title);
        m_syncingHeaderFooter = false;
    }
}

void frmWiz::cmdUpdateHeaderFooter_Click() {
    // A failed write leaves the guide on N5.
    if (!writeHeaderFooter()) return;
    sWizardStep = QStringLiteral("N6");
    PopulateWizScreen();
}

void frmWiz::chkOption_Click() {
    SaveSetting(SettingsAppName(), QStringLiteral("Options"), kTipsKey,
                chkOption()->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmWiz::cmdNextStep_Click() {
    keepShownStep();
    if (sWizardStep == QLatin1String("N1") || sWizardStep == QLatin1String("N2")) {
        Hide();
        return;
    }
    // The step number is the last character. From N8 the next would be 9, which leads to the close
    // question instead.
    const int n = sWizardStep.right(1).toInt();
    if (n + 1 > 8) {
        // Hidden first, so the question never opens behind the guide.
        Hide();
        if (MsgBox(QStringLiteral("Do you want to close Korvel?"), vbQuestion | vbYesNo,
                   QStringLiteral("Korvel")) != vbYes)
            return;
        // Closing from here must not lose unsaved work any more than Exit does.
        if (EditorOperations::askSave() == vbCancel) return;
        EndProgram();
        return;
    }
    cmdNextStep()->setEnabled(n + 1 != 8);
    sWizardStep = QStringLiteral("N") + QString::number(n + 1);
    PopulateWizScreen();
    cmdPreviousStep()->setEnabled(true);
}

void frmWiz::cmdPreviousStep_Click() {
    keepShownStep();
    const int n = sWizardStep.right(1).toInt();
    // From N4 to N8 this goes back one step. From N3 it runs the editor's Back, while N1 and N2 do
    // nothing.
    if (n - 1 > 2) {
        cmdNextStep()->setEnabled(true);
        sWizardStep = QStringLiteral("N") + QString::number(n - 1);
        PopulateWizScreen();
        cmdPreviousStep()->setEnabled(true);
        return;
    }
    if (n - 1 < 2) return;

    // The editor's own Back: it asks, and a template reloaded to drop the
    // changes takes the question screen along, so that the ticks shown are the
    // answers that will be applied.
    const bool panelTable = lStartScreen == 1;
    StartOperations* start = StartOperations::Loaded();
    // When the editor is loaded its Back_Click decides, and a false return changes nothing.
    // Without an editor the start form comes back directly, on step N1 or N2 as lStartScreen
    // picks.
    if (EditorOperations* editor = EditorOperations::Loaded()) {
        if (!editor->Back_Click()) return;
    } else if (start) {
        sWizardStep = panelTable ? QStringLiteral("N1") : QStringLiteral("N2");
        if (panelTable)
            start->cmdNewClicked();
        else
            ShowWizard();
        start->StartForm().Show();
    }
    // In that case Previous stays enabled and the start window's title is left alone.
    if (panelTable) return;
    cmdPreviousStep()->setEnabled(false);
    if (start) {
        start->StartForm().setWindowTitle(sAppTitle);
        start->StartForm().Show();
    }
}

void frmWiz::cmdSaveTemplate_Click() {
    // A cancelled or failed save stays on this step: moving on would read as done.
    EditorOperations* editor = EditorOperations::Loaded();
    if (!editor || !editor->mnuFileSave_Click()) return;
    sWizardStep = QStringLiteral("N8");
    PopulateWizScreen();
}

void frmWiz::cmdGenerateWord_Click() {
    EditorOperations* editor = EditorOperations::Loaded();
    if (!editor) return;
    // The guide hides before the export begins and stays on N8.
    Hide();
    editor->ExportToWord();
}

void frmWiz::Form_Deactivate() {
    // Writing back here means the editor sees the panel's edits as soon as focus moves to it.
    keepShownStep();
}

void frmWiz::Form_Unload(int& cancel) {
    (void)cancel;
    keepShownStep();
    // Cleared like Form_Load does, so a later load starts the bracket search from the start again.
    sBracketParagraphID.clear();
    lBracketStart = 1;
    lBracketStartBack = 1;
}

} // namespace korvel
