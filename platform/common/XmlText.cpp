#include "platform/common/XmlText.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace korvel {

namespace {
bool allowedAlone(char16_t c) {
    if (c < 0x20) return c == u'\t' || c == u'\n' || c == u'\r';
    return c != 0xFFFE && c != 0xFFFF;
}
} // namespace

QString XmlCharactersOnly(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Most texts hold nothing to drop: they are given back without a copy.
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c) || !allowedAlone(c)) break;
    }
    if (i == n) return text;
    QString kept;
    kept.reserve(n);
    kept.append(QStringView(text).left(i));
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            kept.append(text[i]);
            kept.append(text[++i]);
            continue;
        }
        if (!QChar::isSurrogate(c) && allowedAlone(c)) kept.append(text[i]);
    }
    return kept;
}

QStringView LeadingCharacters(QStringView text, qsizetype count) {
    if (count <= 0) return text.left(0);
    if (text.size() <= count) return text;
    // Below U+0300 nothing joins the character before it but a line feed
    // after a carriage return: where the first count + 1 units are such, each
    // unit is a character of its own and the cut needs no finder.
    bool plain = true;
    for (qsizetype i = 0; i <= count && plain; ++i)
        plain = text[i].unicode() < 0x300 && text[i] != u'\r';
    if (plain) return text.left(count);
    // Whether a place is a boundary depends only on what comes before it, so
    // a start of the text serves for every place short of its end; a very
    // long text is not read through for the few characters a cut keeps.
    for (qsizetype looked = 4 * count + 16;; looked *= 2) {
        const qsizetype span = std::min(looked, text.size());
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), span);
        qsizetype end = 0;
        qsizetype n = 0;
        while (n < count && end < span) {
            end = finder.toNextBoundary();
            if (end < 0) end = span;
            ++n;
        }
        if (end < span) return text.left(end);
        if (span == text.size()) return text;
    }
}

} // namespace korvel
