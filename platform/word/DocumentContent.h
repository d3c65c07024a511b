#pragma once

#include "platform/word/WordConstants.h"

#include <QString>
#include <optional>
#include <vector>

namespace korvel::word {

// The text of a document as it is being written: kept in memory and put
// into WordprocessingML once, when the document is shown, so that appending
// a line never re-reads or re-serialises what is already there.
struct BodyParagraph {
    long style = wdStyleNormal;
    QString text;
    bool bold = false;
    // The paragraph holds a page break in front of its text.
    bool pageBreak = false;
    // The paragraph ends a section; the following section starts as this
    // break type says (0: no section ends here).
    long sectionBreak = 0;
};

// One header or footer: its text and, after it, an optional page number.
struct HeaderFooterContent {
    bool linkToPrevious = true;
    bool touched = false; // written to, so it exists even when empty
    QString text;
    std::optional<long> pageNumberAlignment;
};

struct SectionSetup {
    HeaderFooterContent header;
    HeaderFooterContent footer;
};

struct DocumentContent {
    // A new document has one empty paragraph, which is always the last one:
    // text is written into it, never after it.
    std::vector<BodyParagraph> paragraphs{BodyParagraph{}};
    // Headers and footers of sections 1, 2, ...; grown when a section is
    // first addressed.
    std::vector<SectionSetup> sections;

    // The header or footer that a section shows: its own, or through links
    // the one of the nearest earlier section that has its own.
    HeaderFooterContent& shown(long section, bool footer) {
        while (section > 0) {
            auto& setup = sections[static_cast<std::size_t>(section)];
            auto& item = footer ? setup.footer : setup.header;
            if (!item.linkToPrevious) return item;
            --section;
        }
        return footer ? sections.front().footer : sections.front().header;
    }

    long sectionCount() const {
        long n = 1;
        for (const auto& p : paragraphs)
            if (p.sectionBreak) ++n;
        return n;
    }
};

} // namespace korvel::word
