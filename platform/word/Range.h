#pragma once

#include "platform/word/DocumentContent.h"
#include "platform/word/Font.h"

#include <QString>
#include <memory>

namespace korvel::word {

// A run of whole paragraphs of a document's body. A range is a view: it is
// valid until the document is changed through another range.
//
// Line breaks in text (CR LF, CR or LF) separate paragraphs. Text that ends
// with a line break closes its last paragraph: written into the document's
// last paragraph it leaves a new, empty Normal paragraph behind it, which the
// next text goes into.
class Range {
public:
    Range(std::shared_ptr<DocumentContent> content, long first, long count);

    // The paragraphs' texts, each ended by CR as Word gives them.
    QString Text() const;
    // Replaces the range's paragraphs by the paragraphs of the text; they take
    // the style and bold of the range's first paragraph. The range then
    // covers the new paragraphs.
    void setText(const QString& text);
    // Replaces the range by one empty paragraph (which the range then covers);
    // an empty paragraph stays as it is.
    void InsertParagraph();
    // Puts text in front of the range's first paragraph.
    void InsertBefore(const QString& text);
    // The range is replaced by the break: a page break (7) or a section break
    // (2 next page, 3 continuous). The range then covers the empty paragraph
    // that follows the break. Any other type raises an Error.
    void InsertBreak(long type);

    // A built-in style number (wdStyleNormal, wdStyleTitle, wdStyleHeading1
    // to 9); any other number raises an Error. Reading gives the first
    // paragraph's style.
    long Style() const;
    void setStyle(long style);

    word::Font Font() const;

    long Start() const { return m_first; }
    long Count() const { return m_count; }

private:
    void replace(std::vector<BodyParagraph> with);
    BodyParagraph formatOfFirst() const;

    std::shared_ptr<DocumentContent> m_content;
    long m_first;
    long m_count;
};

} // namespace korvel::word
