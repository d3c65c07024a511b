#include "platform/common/XmlText.h"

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

} // namespace korvel
