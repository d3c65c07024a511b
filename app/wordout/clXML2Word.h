#pragma once

#include "platform/xml/XmlDocument.h"

#include <QString>
#include <memory>
#include <optional>

namespace korvel {

namespace word {
class Application;
class Document;
} // namespace word

// The Word document writer: turns a saved specification document into a new
// Word document on the locale's master template, numbered by the selected
// master format, and leaves it open. One writer per generation.
class clXML2Word {
public:
    // How the last Execute ended.
    enum class Outcome {
        NotRun,
        // The document was written and opened.
        Written,
        // The source file is missing or does not load: no document was made.
        NothingWritten,
        // A failure was reported; what was written before it was opened.
        Failed,
    };

    // Starts a word processor of its own (each writer has one).
    clXML2Word();
    // Lets go of the word processor without closing what it opened.
    ~clXML2Word();
    clXML2Word(const clXML2Word&) = delete;
    clXML2Word& operator=(const clXML2Word&) = delete;

    // The specification document to read.
    void setXMLFile(const QString& path) { sSource = path; }

    // Writes the Word document; reports its own failures. Gives true when a
    // document was written and opened: a source that is missing or does not
    // load gives false without any message, so the caller can tell that
    // nothing came of it.
    bool Execute();
    Outcome LastOutcome() const { return m_outcome; }

    // Where the last Execute wrote its document; empty when it wrote none.
    const QString& WrittenPath() const { return m_writtenPath; }

    // One generation as the editor runs it: a new writer for the file,
    // executed and released. Gives the written document's path; nothing only
    // when nothing could be made of the file (missing or not loadable). A
    // failure that was reported still gives a result, since what was written
    // before it is open.
    static std::optional<QString> Generate(const QString& xmlFile);

    // The heading style of a paragraph level: levels 1 to 9 give Heading 1
    // to 9, any other level Normal.
    static long GetHeadingStyle(long level);

    std::shared_ptr<word::Application> oWord;
    short nRef = 0;

private:
    // Appends a line at the end of the document, looking the last paragraph
    // up anew each time.
    static void AppendParagraph(word::Document& doc, const QString& text, long style);
    void WriteDocument(word::Document& doc, class frmPleaseWait& wait);

    xml::Document xmlSourceDoc;
    QString sSource;
    Outcome m_outcome = Outcome::NotRun;
    QString m_writtenPath;
};

} // namespace korvel
