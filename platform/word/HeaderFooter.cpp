/*
 * Header and footer views work on the per-section setups in the shared document content. Ranges
 * read and write whichever content shown() gives for their section. Edits and unlinking mark that
 * content as touched.
 */
#include "platform/word/HeaderFooter.h"

namespace korvel::word {

namespace {

HeaderFooterContent& of(DocumentContent& content, long section, bool footer) {
    auto& setup = content.sections[static_cast<std::size_t>(section)];
    return footer ? setup.footer : setup.header;
}

} // namespace

bool HeaderFooter::LinkToPrevious() const {
    // Section 0 reports false even if its stored flag is set.
    return m_section > 0 && of(*m_content, m_section, m_footer).linkToPrevious;
}

void HeaderFooter::setLinkToPrevious(bool link) {
    auto& data = of(*m_content, m_section, m_footer);
    // Unlinking starts the section's own from what it showed.
    if (m_section > 0 && data.linkToPrevious && !link) {
        // Copied before the flag changes, so the section keeps showing the same text and page
        // number after unlinking.
        const HeaderFooterContent shown = m_content->shown(m_section - 1, m_footer);
        data.text = shown.text;
        data.pageNumberAlignment = shown.pageNumberAlignment;
    }
    data.linkToPrevious = link;
    if (!link) data.touched = true;
}

HeaderFooterContent& HeaderFooterRange::data() const {
    return m_content->shown(m_section, m_footer);
}

QString HeaderFooterRange::Text() const {
    const auto& d = data();
    // A page number is rendered as "1" after the text, so InsertBefore leaves it at the end.
    return d.text + (d.pageNumberAlignment ? QStringLiteral("1") : QString());
}

void HeaderFooterRange::setText(const QString& text) {
    auto& d = data();
    d.text = text;
    d.pageNumberAlignment.reset();
    d.touched = true;
}

void HeaderFooterRange::InsertBefore(const QString& text) {
    auto& d = data();
    d.text = text + d.text;
    d.touched = true;
}

} // namespace korvel::word
