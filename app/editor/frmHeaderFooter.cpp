/*
 * Edits the open document's page header and footer texts, held as the Header and Footer elements
 * under DocumentProperties in xmlDoc. The constructor builds the controls on a white background,
 * places them from twips design values and wires the two picture buttons. Form_Load sets the
 * captions from the string table, centres the dialog and fills each combo box with the current
 * text followed by the standard section choices. Picking a standard header puts its section number
 * in the footer box. Update writes both texts back, marks the editor unsaved only when either
 * changed, and closes; Cancel only closes.
 */
#include "app/editor/frmHeaderFooter.h"

#include "app/core/ModuleState.h"
#include "app/core/TextLines.h"
#include "app/editor/DialogFit.h"
#include "app/editor/HeaderFooterPictures.h"
#include "app/editor/frmMain.h"
#include "platform/common/StringTable.h"
#include "platform/common/Twips.h"
#include "platform/common/XmlText.h"
#include "platform/controls/ImageList.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <limits>

namespace korvel {

namespace {

// The standard headers, each paired with the footer of the same section number; cmbHeader_Change
// relies on this pairing by exact text match.
const QString kHeader13850 = QStringLiteral("SECTION 13850 - DETECTION and ALARM");
const QString kHeader16721 = QStringLiteral("SECTION 16721 - FIRE ALARM SYSTEMS");
const QString kFooter13850 = QStringLiteral("13850");
const QString kFooter16721 = QStringLiteral("16721");

// Pictures of ImageList1.
enum : int {
    // Positions in ImageList1, counted from 1 in the order the constructor adds the
    // HeaderFooterPictures items; showPictures takes 0 to mean that button's picture stays as it
    // is.
    CancelNormal = 1,
    CancelHover,
    CancelPressed,
    UpdateNormal,
    UpdateHover,
    UpdatePressed
};

// Returns the DocumentProperties child of the document's root, or a null node when there is no
// document, no root or no such element; callers test isNull before going further.
xml::Node properties() {
    if (xmlDoc.isNull()) return {};
    const xml::Node root = xmlDoc.documentElement();
    return root.isNull() ? xml::Node()
                         : root.selectSingleNode(QStringLiteral("DocumentProperties"));
}

// Text of the named child of DocumentProperties, or an empty string when the properties element or
// the child is missing, so a document without a Header shows an empty box.
QString propertyText(const QString& name) {
    const xml::Node props = properties();
    const xml::Node node = props.isNull() ? xml::Node() : props.selectSingleNode(name);
    return node.isNull() ? QString() : node.text();
}

// Every specification document has both elements; one that lacks them gets
// them where its document type puts them, after Name and Revision (and the
// header before the footer). True when the document changed.
bool setPropertyText(const QString& name, const QString& typed) {
    // The typed text goes through XmlCharactersOnly first, and only that result is compared with
    // the stored text and written.
    const QString text = XmlCharactersOnly(typed);
    xml::Node props = properties();
    // Without a DocumentProperties element nothing is written and false is returned.
    if (props.isNull()) return false;
    xml::Node node = props.selectSingleNode(name);
    // An existing element that already holds the same text is left alone and reports no change, so
    // cmdOK_Click does not mark the document unsaved.
    if (!node.isNull() && node.text() == text) return false;
    if (node.isNull()) {
        // Skips the leading run of Name and Revision children (and Header, when adding Footer) to
        // find where the new element goes; e.g. children Name, Revision, Header, Body get a new
        // Footer before Body, and with nothing after the run it is appended.
        QStringList before{QStringLiteral("Name"), QStringLiteral("Revision")};
        if (name == QLatin1String("Footer")) before << QStringLiteral("Header");
        xml::Node ref = props.firstChild();
        while (!ref.isNull() && before.contains(ref.nodeName()))
            ref = ref.nextSibling();
        node = xmlDoc.createElement(name);
        if (ref.isNull())
            props.appendChild(node);
        else
            props.insertBefore(node, ref);
    }
    node.setText(text);
    return true;
}

// The current text is the first item and the edit text, then each standard choice unequal to it is
// added, so the list holds the current value once; e.g. a current header equal to kHeader13850
// gives two items, not three.
void fill(QComboBox* box, const QString& current, const QStringList& standard) {
    box->clear();
    box->addItem(current);
    box->setEditText(current);
    for (const auto& s : standard)
        if (box->currentText() != s) box->addItem(s);
}

} // namespace

frmHeaderFooter::frmHeaderFooter() : Form(QStringLiteral("frmHeaderFooter")) {
    // Registers the ids that Form_Load looks up; the constructor itself sets no captions.
    StringTable::Register({{1115, QStringLiteral("Header/Footer Setup")},
                           {1113, QStringLiteral("Header")},
                           {1114, QStringLiteral("Footer")},
                           {1061, QStringLiteral("Cancel")},
                           {1120, QStringLiteral("Update")}});
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_background = new QWidget(this);
    m_background->setObjectName(QStringLiteral("background"));
    m_background->setAutoFillBackground(true);
    QPalette white = m_background->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_background->setPalette(white);
    // Mouse tracking on the background lets eventFilter see moves over empty space, which put both
    // buttons back to their normal pictures.
    m_background->setMouseTracking(true);
    m_background->installEventFilter(this);
    setCentralWidget(m_background);

    m_frmHeader = new QGroupBox(m_background);
    frmHeader()->setObjectName(QStringLiteral("frmHeader"));
    m_frmFooter = new QGroupBox(m_background);
    frmFooter()->setObjectName(QStringLiteral("frmFooter"));

    // The boxes lie on the window, over their frames, at the window's places.
    m_cmbHeader = new QComboBox(m_background);
    cmbHeader()->setObjectName(QStringLiteral("cmbHeader"));
    cmbHeader()->setEditable(true);
    // NoInsert keeps typed text out of the drop-down list; cmdOK_Click reads the text from
    // currentText.
    cmbHeader()->setInsertPolicy(QComboBox::NoInsert);
    m_cmbFooter = new QComboBox(m_background);
    cmbFooter()->setObjectName(QStringLiteral("cmbFooter"));
    cmbFooter()->setEditable(true);
    cmbFooter()->setInsertPolicy(QComboBox::NoInsert);
    // Not the line edit's default cut at 32,767 characters.
    for (QComboBox* box : {cmbHeader(), cmbFooter()})
        box->lineEdit()->setMaxLength(std::numeric_limits<int>::max());

    m_ImageList1 = new ImageList(this);
    ImageList1()->setObjectName(QStringLiteral("ImageList1"));
    // Picture i of HeaderFooterPictures becomes item i, the position the enum values name.
    for (int i = 1; i <= HeaderFooterPictures::kCount; ++i)
        ImageList1()->Add(HeaderFooterPictures::Item(i));

    // The mouse is handled here, for the pictures; the buttons' own handling
    // gives the focus box and Space, Enter and Return on a focused button.
    m_cmdCancel = new ImageButton(m_background);
    cmdCancel()->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdOK = new ImageButton(m_background);
    cmdOK()->setObjectName(QStringLiteral("cmdOK"));
    // Runs here with the default font and again in Form_Load once the frame titles are set, since
    // the titles change the measured heights.
    layOut();
    for (ImageButton* button : {cmdCancel(), cmdOK()})
        button->installEventFilter(this);
    // Through the button's own signals, each button shows its pressed picture while down and its
    // normal one on release, and Click runs the command.
    connect(cmdOK(), &ImageButton::MouseDown, this, [this] { showPictures(UpdatePressed, 0); });
    connect(cmdOK(), &ImageButton::MouseUp, this, [this] { showPictures(UpdateNormal, 0); });
    connect(cmdOK(), &ImageButton::Click, this, [this] { cmdOK_Click(); });
    connect(cmdCancel(), &ImageButton::MouseDown, this, [this] { showPictures(0, CancelPressed); });
    connect(cmdCancel(), &ImageButton::MouseUp, this, [this] { showPictures(0, CancelNormal); });
    connect(cmdCancel(), &ImageButton::Click, this, [this] { cmdCancel_Click(); });
    // Both buttons start in their normal pictures, which also records the numbers PictureShown
    // reads.
    showPictures(UpdateNormal, CancelNormal);
    SetDialogKeys([this] { cmdOK_Click(); }, [this] { cmdCancel_Click(); });
}

void frmHeaderFooter::layOut() {
    // Design left, top, width and height in twips, 1440 to the inch, converted to pixels at the
    // screen's resolution.
    Twips::Move(*frmHeader(), 120, 120, 7935, 1095);
    Twips::Move(*cmbHeader(), 240, 480, 7695, 315);
    Twips::Move(*frmFooter(), 120, 1320, 7935, 1095);
    Twips::Move(*cmbFooter(), 240, 1800, 7695, 315);
    Twips::Move(*cmdCancel(), 2760, 2760, 1044, 420);
    Twips::Move(*cmdOK(), 4080, 2760, 1044, 420);

    // A frame's title grows with the font: its box moves below the title, and
    // the frame grows to keep the design's room under the box.
    const int gap = Twips::ToPixelsY(60);
    const auto fit = [gap](QGroupBox& frame, QComboBox& box) {
        // The design's space between the bottom of the box and the bottom of its frame, taken
        // before anything moves and kept after fitting.
        const int room = frame.geometry().bottom() - box.geometry().bottom();
        QStyleOptionGroupBox option;
        option.initFrom(&frame);
        option.text = frame.title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.textAlignment = frame.alignment();
        // Asks the current style where it draws the frame's title, so the box sits gap pixels
        // below the title's bottom at any font; the box never moves up from its design place.
        const QRect title = frame.style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                          QStyle::SC_GroupBoxLabel, &frame);
        box.move(box.x(), std::max(box.y(), frame.y() + title.bottom() + 1 + gap));
        DialogFit::ToFont(box);
        // The frame only grows, to keep room under the fitted box.
        frame.resize(frame.width(),
                     std::max(frame.height(), box.geometry().bottom() + room - frame.y()));
    };
    // Gaps taken from the design before fitting: between the two frames, between the footer frame
    // and the buttons, and from the buttons' bottom to the design height of 3576 twips.
    const int framesGap = frmFooter()->y() - (frmHeader()->geometry().bottom() + 1);
    const int buttonsGap = cmdOK()->y() - (frmFooter()->geometry().bottom() + 1);
    const int foot = Twips::ToPixelsY(3576) - (cmdOK()->geometry().bottom() + 1);
    fit(*frmHeader(), *cmbHeader());
    // When the header frame grew, the footer frame and box move down together to keep the frames'
    // gap; e.g. a header frame 10 pixels taller shifts both by 10, and an unchanged one shifts
    // nothing.
    const int shift =
        std::max(0, frmHeader()->geometry().bottom() + 1 + framesGap - frmFooter()->y());
    frmFooter()->move(frmFooter()->x(), frmFooter()->y() + shift);
    cmbFooter()->move(cmbFooter()->x(), cmbFooter()->y() + shift);
    fit(*frmFooter(), *cmbFooter());

    // The picture buttons keep their size: their captions are drawn in pixels.
    for (ImageButton* button : {cmdCancel(), cmdOK()})
        DialogFit::Below(*button, *frmFooter(), buttonsGap);
    // The width stays at the design's 8148 twips; the height is the design's 3576 twips or, when
    // the content grew, the buttons' bottom plus their original space below.
    setFixedSize(Twips::ToPixelsX(8148),
                 std::max(Twips::ToPixelsY(3576), cmdOK()->geometry().bottom() + 1 + foot));
}

void frmHeaderFooter::ShowDialog() {
    // Uses the instance FormRegistry loads when the name is registered, otherwise a new dialog,
    // and shows it modally.
    if (auto* dialog = FormRegistry::IsRegistered(QStringLiteral("frmHeaderFooter"))
                           ? FormRegistry::Load<frmHeaderFooter>(QStringLiteral("frmHeaderFooter"))
                           : new frmHeaderFooter())
        dialog->Show(vbModal);
}

void frmHeaderFooter::Form_Load() {
    setWindowTitle(StringTable::LoadResString(1115));
    frmHeader()->setTitle(StringTable::LoadResString(1113));
    frmFooter()->setTitle(StringTable::LoadResString(1114));
    cmdCancel()->setToolTip(StringTable::LoadResString(1061));
    cmdOK()->setToolTip(StringTable::LoadResString(1120));
    layOut();
    // The editor window, if registered, is used only for centring below.
    QWidget* owner = FormRegistry::Find(QStringLiteral("frmMain"));
    if (Form* start = FormRegistry::Find(QStringLiteral("frmFirst")))
        setWindowIcon(start->windowIcon());

    // Centred on the editor, or on the screen without one.
    const QRect over = owner && owner->isVisible() ? owner->frameGeometry()
                       : screen()                  ? screen()->availableGeometry()
                                                   : QRect();
    // Places the dialog's centre on the centre of the editor's frame, or of the screen's available
    // area; with neither, the position is left as it is.
    if (over.isValid()) move(over.center() - QPoint(width() / 2, height() / 2));

    const QString header = propertyText(QStringLiteral("Header"));
    const QString footer = propertyText(QStringLiteral("Footer"));
    // The boxes are filled before the change handler is connected, so filling does not rewrite the
    // footer.
    fill(cmbHeader(), header, {kHeader13850, kHeader16721});
    fill(cmbFooter(), footer, {kFooter13850, kFooter16721});
    // Typing and choosing from the list both go through cmbHeader_Change.
    connect(cmbHeader(), &QComboBox::editTextChanged, this, [this] { cmbHeader_Change(); });
    connect(cmbHeader(), &QComboBox::activated, this, [this] { cmbHeader_Change(); });
}

void frmHeaderFooter::cmbHeader_Change() {
    const QString header = cmbHeader()->currentText();
    // Only an exact match of one of the two standard headers sets the footer; any other header
    // leaves the footer as typed.
    if (header == kHeader13850)
        cmbFooter()->setEditText(kFooter13850);
    else if (header == kHeader16721)
        cmbFooter()->setEditText(kFooter16721);
}

void frmHeaderFooter::cmdOK_Click() {
    // Header and footer are one line each in the Word document.
    const bool headerChanged =
        setPropertyText(QStringLiteral("Header"), fnSingleLine(cmbHeader()->currentText()));
    if (setPropertyText(QStringLiteral("Footer"), fnSingleLine(cmbFooter()->currentText())) ||
        headerChanged)
        frmMain::MarkUnsaved();
    // The dialog is hidden, then unloaded.
    Hide();
    Unload();
}

void frmHeaderFooter::cmdCancel_Click() {
    Hide();
    Unload();
}

void frmHeaderFooter::showPictures(int ok, int cancel) {
    // A zero argument leaves that button's picture and recorded number untouched; e.g.
    // showPictures(0, CancelPressed) changes only Cancel.
    if (ok) cmdOK()->setPixmap(ImageList1()->Item(ok).Pixmap());
    if (cancel) cmdCancel()->setPixmap(ImageList1()->Item(cancel).Pixmap());
    // The picture number is kept as a property of each button for PictureShown.
    cmdOK()->setProperty("picture", ok ? ok : cmdOK()->property("picture").toInt());
    cmdCancel()->setProperty("picture", cancel ? cancel : cmdCancel()->property("picture").toInt());
}

int frmHeaderFooter::PictureShown(const QLabel* button) const {
    // Returns 0 for a null button or one never given a picture.
    return button ? button->property("picture").toInt() : 0;
}

bool frmHeaderFooter::eventFilter(QObject* watched, QEvent* event) {
    // Only mouse presses, releases and moves are handled here; every other event goes to Form.
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseMove)
        return Form::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched == cmdOK()) {
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            showPictures(UpdatePressed, 0);
        } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            showPictures(UpdateNormal, 0);
            // The command runs only if the left button is released inside the button, so moving
            // off the button before letting go runs nothing.
            if (cmdOK()->rect().contains(mouse->position().toPoint())) cmdOK_Click();
        } else if (type == QEvent::MouseMove) {
            // Hovering over Update also puts Cancel back to normal, since the pointer can pass
            // straight from one button to the other without crossing the background.
            showPictures(UpdateHover, CancelNormal);
        }
        // Mouse events on either button are consumed here and do not reach the button.
        return true;
    }
    if (watched == cmdCancel()) {
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            showPictures(0, CancelPressed);
        } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            showPictures(0, CancelNormal);
            if (cmdCancel()->rect().contains(mouse->position().toPoint())) cmdCancel_Click();
        } else if (type == QEvent::MouseMove) {
            showPictures(UpdateNormal, CancelHover);
        }
        return true;
    }
    // Moving over the background clears any hover or pressed picture; the event still goes on to
    // Form.
    if (watched == m_background && type == QEvent::MouseMove)
        showPictures(UpdateNormal, CancelNormal);
    return Form::eventFilter(watched, event);
}

} // namespace korvel
