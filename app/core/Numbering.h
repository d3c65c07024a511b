#pragma once

#include <QString>
#include <memory>

namespace korvel {

class Paragraph;

// The outline number shown before a paragraph, built from the selected master
// format's number format for the paragraph's level, followed by one blank; the
// root gets an empty text. Failures (no selected format, a level outside 1 to
// 9, a master format without that level) pass to the caller.
//
// Two outlines the formats do not foresee still give a number a reader can
// follow: a placeholder for a level that no ancestor has (the outline skips a
// level) shows that level's first label, as a word processor numbers a
// skipped level; an ancestor excluded by the questions shows the label of its
// own place among its siblings, as if it were shown.
QString fnGetParagraphNumber(const Paragraph& p);

// The paragraph's place among its parent's children that are not excluded by
// the questions, counting from 1; 1 for an excluded paragraph and on any
// failure.
long fnGetParagraphIndex(const Paragraph& p);

// fnParagraphLevelValue of a level text; while a ParagraphNumberingCache
// lives, each distinct text is read once.
long NumberingLevelValue(const QString& level);

// The number an ID written as "P" and digits stands for, without sign or
// leading zero (as the ID of a grid row's number is written); -1 for any
// other ID.
long NumberOfParagraphID(QStringView id);

// What colParagraphs holds under "P" and the number, or null where it holds
// nothing there; while a ParagraphNumberingCache lives, a stretch that looks
// up many paragraphs finds them in a table made once.
std::shared_ptr<Paragraph> FindNumberedParagraph(long number);

// While one lives, the places of a parent's children are counted once for all
// of them, so numbering a whole document takes time in proportion to its
// length, and the selected format's levels and labels are looked up once.
// Only for stretches in which no paragraph's inclusion, level or
// children change; the selected format may change.
class ParagraphNumberingCache {
public:
    ParagraphNumberingCache();
    ~ParagraphNumberingCache();
    ParagraphNumberingCache(const ParagraphNumberingCache&) = delete;
    ParagraphNumberingCache& operator=(const ParagraphNumberingCache&) = delete;

private:
    void* m_previous;
};

} // namespace korvel
