/*
 * Edits runs of body paragraphs in a shared DocumentContent. splitLines splits text into
 * paragraphs, which take the first paragraph's style and bold through formatOfFirst. replace
 * splices them in and moves any section break of the removed paragraphs onto the last new one.
 * Each edit updates m_first and m_count so the range covers what it wrote; other ranges over the
 * same content are not adjusted.
 */
#include "platform/word/Range.h"

#include "platform/common/Error.h"
#include "platform/word/WordErrors.h"

#include <QStringList>

namespace korvel::word {

namespace {

[[noreturn]] void raiseBadValue(const QString& what) {
    throw Error(errors::BadParameter, QStringLiteral("The value is out of range: %1").arg(what),
                QStringLiteral("Word.Range"));
}

// The text's paragraphs; whether the text ended with a line break.
QStringList splitLines(const QString& text, bool& endsWithBreak) {
    // CR LF is folded first so that it yields one break, not two; lone CRs then become LF.
    // Example: "a\r\nb\n" becomes "a\nb\n" and splits into "a", "b" and "".
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = unified.split(QLatin1Char('\n'));
    // An empty string splits into one empty item. Requiring more than one item keeps that as one
    // empty paragraph rather than none.
    endsWithBreak = lines.size() > 1 && lines.last().isEmpty();
    if (endsWithBreak) lines.removeLast();
    return lines;
}

// Heading numbers run downward from -2 (Heading 1) to -10 (Heading 9), so the bounds appear
// reversed.
bool isBuiltInStyle(long style) {
    return style == wdStyleNormal || style == wdStyleTitle ||
           (style <= wdStyleHeading1 && style >= wdStyleHeading9);
}

} // namespace

Range::Range(std::shared_ptr<DocumentContent> content, long first, long count)
    : m_content(std::move(content)), m_first(first), m_count(count) {}

// Each paragraph contributes its text plus CR, so a one-paragraph range holding "x" reads "x\r".
QString Range::Text() const {
    QString text;
    for (long i = m_first; i < m_first + m_count; ++i)
        text += m_content->paragraphs[static_cast<std::size_t>(i)].text + QLatin1Char('\r');
    return text;
}

// An empty range yields a default BodyParagraph, so text written there takes default formatting.
BodyParagraph Range::formatOfFirst() const {
    BodyParagraph format;
    if (m_count > 0) {
        const auto& first = m_content->paragraphs[static_cast<std::size_t>(m_first)];
        format.style = first.style;
        format.bold = first.bold;
    }
    return format;
}

void Range::replace(std::vector<BodyParagraph> with) {
    auto& paragraphs = m_content->paragraphs;
    const auto begin = paragraphs.begin() + m_first;
    // A section mark inside the range survives as the end of the new text.
    long sectionBreak = 0;
    // When the range holds several section marks, the last one found is the one kept.
    for (auto it = begin; it != begin + m_count; ++it)
        if (it->sectionBreak) sectionBreak = it->sectionBreak;
    if (sectionBreak && !with.empty()) with.back().sectionBreak = sectionBreak;
    const auto at = paragraphs.erase(begin, begin + m_count);
    paragraphs.insert(at, with.begin(), with.end());
    // The range stays at m_first and now spans the inserted paragraphs.
    m_count = static_cast<long>(with.size());
}

void Range::setText(const QString& text) {
    bool endsWithBreak = false;
    const QStringList lines = splitLines(text, endsWithBreak);
    // atEnd is taken before replace, which changes the paragraph count.
    const bool atEnd = m_first + m_count == static_cast<long>(m_content->paragraphs.size());
    const BodyParagraph format = formatOfFirst();
    std::vector<BodyParagraph> with;
    with.reserve(static_cast<std::size_t>(lines.size()) + 1);
    for (const auto& line : lines) {
        BodyParagraph p = format;
        p.text = line;
        with.push_back(std::move(p));
    }
    replace(std::move(with));
    // Only a write that reaches the body's end adds the trailing empty paragraph; elsewhere a
    // final break adds nothing.
    if (atEnd && endsWithBreak) m_content->paragraphs.push_back(BodyParagraph{});
}

void Range::InsertParagraph() {
    // A single empty paragraph already is what the replacement would give, so it is left as it is.
    if (m_count == 1 && m_content->paragraphs[static_cast<std::size_t>(m_first)].text.isEmpty())
        return;
    replace({formatOfFirst()});
}

void Range::InsertBefore(const QString& text) {
    // An empty range has no first paragraph to prepend to.
    if (m_count == 0) return;
    bool endsWithBreak = false;
    QStringList lines = splitLines(text, endsWithBreak);
    // With a trailing break the last piece is empty, so every input line becomes its own
    // paragraph. Example: "a\nb" adds a paragraph "a" and prefixes "b" to the first paragraph;
    // "a\n" adds "a" and prefixes nothing.
    if (endsWithBreak) lines.append(QString());
    auto& paragraphs = m_content->paragraphs;
    auto& first = paragraphs[static_cast<std::size_t>(m_first)];
    first.text = lines.takeLast() + first.text;
    std::vector<BodyParagraph> before;
    for (const auto& line : lines) {
        BodyParagraph p = formatOfFirst();
        p.text = line;
        before.push_back(std::move(p));
    }
    paragraphs.insert(paragraphs.begin() + m_first, before.begin(), before.end());
    // The range grows to cover the inserted paragraphs as well as its old first one.
    m_count += static_cast<long>(before.size());
}

void Range::InsertBreak(long type) {
    if (type != wdPageBreak && type != wdSectionBreakContinuous && type != wdSectionBreakNextPage)
        raiseBadValue(QStringLiteral("break type %1").arg(type));
    // The break is carried by a paragraph that has the first paragraph's format.
    BodyParagraph holder = formatOfFirst();
    if (type == wdPageBreak)
        holder.pageBreak = true;
    else
        holder.sectionBreak = type;
    const long at = m_first;
    replace({holder});
    // A section break inside the range now ends the paragraph after the break.
    auto& paragraphs = m_content->paragraphs;
    BodyParagraph after;
    // For a page break, any section mark that replace moved onto the holder is handed on to the
    // new paragraph after it, so the section still ends after the break.
    if (type == wdPageBreak) {
        after.style = holder.style;
        after.sectionBreak =
            std::exchange(paragraphs[static_cast<std::size_t>(at)].sectionBreak, 0);
    }
    paragraphs.insert(paragraphs.begin() + at + 1, after);
    // The range moves onto the empty paragraph that follows the break.
    m_first = at + 1;
    m_count = 1;
}

long Range::Style() const {
    return m_count > 0 ? m_content->paragraphs[static_cast<std::size_t>(m_first)].style
                       : wdStyleNormal;
}

void Range::setStyle(long style) {
    // Validation comes first, so a rejected style leaves every paragraph unchanged.
    if (!isBuiltInStyle(style)) raiseBadValue(QStringLiteral("style %1").arg(style));
    for (long i = m_first; i < m_first + m_count; ++i)
        m_content->paragraphs[static_cast<std::size_t>(i)].style = style;
}

word::Font Range::Font() const {
    return word::Font(m_content, m_first, m_count);
}

} // namespace korvel::word
