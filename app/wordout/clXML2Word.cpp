/*
 * Turns a specification XML file into a new Word document and leaves it open. Execute loads
 * sSource into xmlSourceDoc and adds a document on the master formats' template. WriteDocument
 * then sets the heading numbering from the selected master format and writes the title and project
 * lines, a page break, the header and footer, the selected body paragraphs as headings, and a
 * closing line. The progress window is stepped once per XML element so it keeps moving during the
 * write. Errors are thrown as Error; Execute catches them, reports them in a message box and keeps
 * the partly written document shown.
 */
#include "app/wordout/clXML2Word.h"

#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/core/ShellOpen.h"
#include "app/core/Startup.h"
#include "app/core/TextLines.h"
#include "app/wordout/frmPleaseWait.h"
#include "platform/common/Error.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/settings/Settings.h"
#include "platform/shell/Shell.h"
#include "platform/word/Application.h"
#include "platform/word/WordConstants.h"

#include <QDir>
#include <QPointer>
#include <cmath>

namespace korvel {

namespace {

// Added after the converted text, so unlike breaks inside a text it reaches Word as paragraph
// ends: four after the title, two after each project line.
const QString kCrLf = QStringLiteral("\r\n");

// A text the document holds, as one Word paragraph: its line breaks stay
// line breaks inside the paragraph; only the paragraph ends the writer adds
// itself start a new paragraph (and with it a new numbered clause).
QString inOneParagraph(const QString& text) {
    QString lines = text;
    // The pair is replaced first so "a\r\nb" becomes one line break, not two; the single-character
    // passes then only meet lone \r or \n.
    lines.replace(QStringLiteral("\r\n"), QString(QChar(word::wdLineBreak)));
    lines.replace(QLatin1Char('\r'), QChar(word::wdLineBreak));
    lines.replace(QLatin1Char('\n'), QChar(word::wdLineBreak));
    return lines;
}

// The elements whose text becomes a project line.
bool isProjectElement(const QString& name) {
    // Built once; the match is exact and case-sensitive.
    static const QStringList names{
        "ProjectName",    "ProjectDate",  "ProjectNumber", "ProjectAddress1", "ProjectAddress2",
        "ProjectCity",    "ProjectZip",   "ProjectState",  "ProjectCountry",  "ProjectEngineer",
        "ProjectContact", "ProjectPhone", "ProjectEmail"};
    return names.contains(name);
}

// Being noreturn lets requiredChild and the other callers use it as a guard with no return after
// it.
[[noreturn]] void raiseNotSet(const QString& what) {
    throw Error(errors::ObjectNotSet,
                QStringLiteral("Object variable or With block variable not set (%1)").arg(what),
                QStringLiteral("clXML2Word"));
}

// The path may go several steps down, as "DocumentProperties/Footer"; a missing node stops the
// whole write with ObjectNotSet naming that path.
xml::Node requiredChild(const xml::Node& parent, const QString& path) {
    xml::Node node = parent.selectSingleNode(path);
    if (node.isNull()) raiseNotSet(path);
    return node;
}

// Any non-element node met in the two loops stops the write with error 438, so those parents must
// hold only element children.
void requireElement(const xml::Node& node) {
    if (node.nodeType() != xml::NODE_ELEMENT)
        throw Error(438, QStringLiteral("Object doesn't support this property or method"),
                    QStringLiteral("clXML2Word"));
}

// A paragraph's Level as a number: a missing Level is invalid use of Null (94).
double levelNumber(const xml::Node& paragraph) {
    const auto level = paragraph.getAttribute(QStringLiteral("Level"));
    if (!level) throw Error(errors::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    bool ok = false;
    // Trimming lets " 3 " pass, and fractions such as "2.5" also parse.
    const double value = level->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw Error(errors::TypeMismatch, QStringLiteral("Type mismatch"));
    // The level becomes a 16-bit whole number.
    if (value < -32768.5 || value >= 32767.5)
        throw Error(errors::Overflow, QStringLiteral("Overflow"));
    // The bounds admit exactly the values that round into 16 bits: 32767.4 passes, 32767.5
    // overflows, and -32768.5 itself passes.
    return value;
}

// Opens a written document: with the program the settings name, else with
// the desktop's program for the file's type.
void openDocument(const QString& path) {
    // Read on every open, so a changed setting takes effect without restarting.
    const QString program =
        GetSetting(SettingsAppName(), QStringLiteral("Options"), QStringLiteral("Word Processor"));
    if (!program.isEmpty()) {
        QString why;
        if (!shell::Shell::StartDetached(program, {path}, &why))
            throw Error(
                errors::FileNotFound,
                QStringLiteral("The word processor %1 cannot be started: %2").arg(program, why));
        return;
    }
    // Only "-1" counts as success; any other result is shown as the reason in the error.
    const QString result = fnExecuteFile(path, shell::SW_SHOWNORMAL, nullptr);
    if (result != QLatin1String("-1"))
        throw Error(errors::FileNotFound, QStringLiteral("The document %1 cannot be opened: %2")
                                              .arg(QDir::toNativeSeparators(path), result));
}

} // namespace

clXML2Word::clXML2Word() {
    // nRef is a member that starts at 0, so every new writer takes this branch and gets an
    // application of its own.
    if (nRef == 0) {
        oWord = std::make_shared<word::Application>();
        // The application is given openDocument to use when it opens a written document.
        oWord->setOpener(openDocument);
    }
    ++nRef;
}

clXML2Word::~clXML2Word() {
    xmlSourceDoc = xml::Document();
    --nRef;
    // nRef drops back to 0 here, so each writer releases its own application.
    if (nRef == 0) oWord.reset();
}

std::optional<QString> clXML2Word::Generate(const QString& xmlFile) {
    clXML2Word writer;
    writer.setXMLFile(xmlFile);
    writer.Execute();
    // Only NothingWritten gives no result; after Failed the path is returned, and it is empty if
    // the failure came before the document was added.
    if (writer.LastOutcome() == Outcome::NothingWritten) return std::nullopt;
    return writer.WrittenPath();
}

long clXML2Word::GetHeadingStyle(long level) {
    // Relies on the heading style constants descending by one: level 3 gives wdStyleHeading1 - 2.
    // Level 0, 10 or a negative level gives Normal.
    if (level >= 1 && level <= 9) return word::wdStyleHeading1 - (level - 1);
    return word::wdStyleNormal;
}

void clXML2Word::AppendParagraph(word::Document& doc, const QString& text, long style) {
    long n = doc.Paragraphs().Count();
    // An empty collection is treated as one paragraph so Item(1) is still looked up.
    if (n == 0) n = 1;
    word::Range r = doc.Paragraphs().Item(n).Range();
    r.InsertParagraph();
    r.setText(text);
    r.setStyle(style);
}

bool clXML2Word::Execute() {
    // Set before anything can throw, so an early failure leaves Failed and an empty path.
    m_outcome = Outcome::Failed;
    m_writtenPath.clear();
    // The form may be unloaded while Word works; the QPointer then reads null, which is why every
    // use checks it.
    QPointer<frmPleaseWait> wait = new frmPleaseWait();
    wait->Show(vbModeless);
    wait->Update();
    const auto closeWait = [&wait] {
        if (wait) wait->Unload();
    };

    std::shared_ptr<word::Document> doc;
    try {
        oWord->setVisible(true);
        oWord->Activate();
        oWord->setWindowState(word::wdWindowStateNormal);

        if (xmlSourceDoc.isNull()) xmlSourceDoc = xml::Document::New();
        // Synchronous loading makes load() return only once parsing is finished, so its result is
        // final.
        xmlSourceDoc.setAsync(false);
        // A missing or unparsable source ends here without a message: NothingWritten, and false
        // for the caller.
        if (!xmlSourceDoc.load(sSource)) {
            if (wait) wait->Update();
            closeWait();
            oWord->setWindowState(word::wdWindowStateMaximize);
            xmlSourceDoc = xml::Document();
            m_outcome = Outcome::NothingWritten;
            return false;
        }

        // Thrown inside the try, so a missing master format set is reported like any other
        // failure.
        if (!oMasterFormats) raiseNotSet(QStringLiteral("oMasterFormats"));
        doc = oWord->Documents().Add(oMasterFormats->Template(), false);
        if (wait) wait->Update();
        // The progress window is passed on so the write can step it per element.
        WriteDocument(*doc, *wait);

        if (wait) wait->Update();
        closeWait();
        oWord->setWindowState(word::wdWindowStateMaximize);
        m_writtenPath = doc->shownPath();
        m_outcome = Outcome::Written;
    } catch (const std::exception& e) {
        closeWait();
        MsgBox(DescribeError(e) + QStringLiteral(" creating Word Document"), vbOKOnly);
        // What was written before the failure stays open for the user.
        try {
            oWord->ShowDocuments();
        } catch (const std::exception&) {
        }
        if (doc) m_writtenPath = doc->shownPath();
        m_outcome = Outcome::Failed;
    }
    // Reached on both the success and failure paths; the early return clears it itself.
    xmlSourceDoc = xml::Document();
    return m_outcome == Outcome::Written;
}

void clXML2Word::WriteDocument(word::Document& doc, frmPleaseWait& wait) {
    // Guarded the same way as in Execute, since the window can go away mid-write.
    const QPointer<frmPleaseWait> waiting(&wait);
    const auto step = [&waiting] {
        if (waiting) waiting->Update();
    };

    // The selected master format numbers the heading styles.
    const QString format = oMasterFormats->SelectedFormat();
    // The format's name is also a style name in the template, and that style's list template
    // carries the outline numbering.
    const auto list = doc.Styles().Item(format).ListTemplate();
    if (!list) raiseNotSet(QStringLiteral("ListTemplate of ") + format);
    // Each of the nine list levels takes its number style and format from the master format and is
    // linked to Heading n, so Heading n paragraphs are numbered at level n.
    for (long level = 1; level <= 9; ++level) {
        const LevelFormat& lf = oMasterFormats->GetLevelFormat(format, level);
        word::ListLevel& ll = list->ListLevels(level);
        ll.setNumberStyle(lf.numberStyle());
        ll.setNumberFormat(lf.numberFormat());
        ll.setLinkedStyle(QStringLiteral("Heading ") + QString::number(level));
    }

    const xml::Node root = xmlSourceDoc.documentElement();
    if (root.isNull()) raiseNotSet(QStringLiteral("documentElement"));
    const xml::Node properties = requiredChild(root, QStringLiteral("DocumentProperties"));
    // Only SpecTitle and the project elements are written; any other element is skipped, but it
    // must still be an element.
    for (const xml::Node& element : properties.childNodes()) {
        step();
        requireElement(element);
        const QString name = element.nodeName();
        // Without a DisplayName the element name is the label.
        const QString label =
            inOneParagraph(element.getAttribute(QStringLiteral("DisplayName")).value_or(name));
        if (name == QLatin1String("SpecTitle")) {
            AppendParagraph(doc, label + kCrLf + kCrLf + kCrLf + kCrLf, word::wdStyleTitle);
        } else if (isProjectElement(name)) {
            // E.g. ProjectCity with DisplayName "City" and text "X" gives "City:  X" followed by
            // two paragraph ends.
            AppendParagraph(
                doc, label + QStringLiteral(":  ") + inOneParagraph(element.text()) + kCrLf + kCrLf,
                word::wdStyleNormal);
        }
    }

    // The page break ends the title page, and the blank Normal paragraph starts the next page.
    word::Range r = doc.Paragraphs().Last().Range();
    r.InsertBreak(word::wdPageBreak);
    r.InsertParagraph();
    r.setText(kCrLf);
    r.setStyle(word::wdStyleNormal);

    // Header and footer are one line each, wherever they are shown.
    const QString footer =
        fnSingleLine(requiredChild(root, QStringLiteral("DocumentProperties/Footer")).text());
    // Both are required; if either is missing the write stops before the section break is made.
    const QString header =
        fnSingleLine(requiredChild(root, QStringLiteral("DocumentProperties/Header")).text());

    // Everything so far is section 1; the body goes into section 2.
    doc.Paragraphs().Last().Range().InsertBreak(word::wdSectionBreakContinuous);

    // Section 1 keeps the header text and a footer of "footer - " before a centred page number.
    const word::Section first = doc.Sections().Item(1);
    word::HeaderFooter firstHeader = first.Headers(word::wdHeaderFooterPrimary);
    firstHeader.setLinkToPrevious(true);
    firstHeader.Range().setText(header);
    word::HeaderFooter firstFooter = first.Footers(word::wdHeaderFooterPrimary);
    firstFooter.PageNumbers().Add(word::wdAlignPageNumberCenter);
    firstFooter.Range().InsertBefore(footer + QStringLiteral(" - "));
    word::HeaderFooter secondHeader = doc.Sections().Item(2).Headers(word::wdHeaderFooterPrimary);
    // Unlinked before it is emptied; while linked it shares section 1's header, so clearing it
    // would clear that header too.
    secondHeader.setLinkToPrevious(false);
    secondHeader.Range().setText(QString());

    const xml::Node body = requiredChild(root, QStringLiteral("DocumentBody"));
    // An empty body returns here, so no closing line is written.
    if (!body.hasChildNodes()) return;
    // A written paragraph is at most one level deeper than the one written
    // before it, so the outline in the document never skips a level.
    long last = 0;
    for (const xml::Node& paragraph : body.childNodes()) {
        step();
        requireElement(paragraph);
        // Only "1" is written; "0", "2" or a missing Selected skip the paragraph without moving
        // last.
        if (paragraph.getAttribute(QStringLiteral("Selected")).value_or(QString()) !=
            QLatin1String("1"))
            continue;
        const double level = levelNumber(paragraph);
        // E.g. last = 2: level 4 (3 > 2) and level 3.4 (2.4 > 2) are skipped; level 2.9 is written
        // and last becomes 3. A negative level passes, and GetHeadingStyle then gives it Normal.
        if (level - 1 > static_cast<double>(last)) continue;
        // nearbyint uses the current rounding mode, by default to nearest even, so a level of 2.5
        // becomes 2.
        last = static_cast<long>(std::nearbyint(level));
        const QString text = requiredChild(paragraph, QStringLiteral("Text")).text();
        AppendParagraph(doc, inOneParagraph(text) + kCrLf, GetHeadingStyle(last));
    }

    word::Range closing = doc.Paragraphs().Last().Range();
    closing.InsertParagraph();
    // The two inserted paragraphs put a gap before the bold Heading 1 line "END OF SECTION " plus
    // the footer text.
    closing.InsertParagraph();
    closing.setStyle(word::wdStyleHeading1);
    closing.Font().setBold(true);
    closing.setText(QStringLiteral("END OF SECTION ") + footer + kCrLf);
}

} // namespace korvel
