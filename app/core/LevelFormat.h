#pragma once

#include <QString>

namespace korvel {

// One list level of a master format: Word's number format (text with the
// placeholders %1 to %9) and Word's list number style.
class LevelFormat {
public:
    void setNumberFormat(const QString& format) { m_numberFormat = format; }
    const QString& numberFormat() const { return m_numberFormat; }
    void setNumberStyle(long style) { m_numberStyle = static_cast<qint32>(style); }
    long numberStyle() const { return m_numberStyle; }
    short nLevel() const { return m_level; }

    void SetLevel(short level, const QString& format, long style);

    // The label of the n-th item of the level: arabic (0), upper-case (3) or
    // lower-case (4) letters; any other style has no label.
    QString GetFormattedString(long n) const;

    // Number styles this class labels.
    static constexpr long kArabic = 0;
    static constexpr long kUpperLetter = 3;
    static constexpr long kLowerLetter = 4;

private:
    // n written in bijective base 26 with the 26 letters from first as digits:
    // A .. Z, AA .. AZ, BA .. ZZ, AAA ...
    static QString ToLetterSequence(QChar first, long n);
    static QString ToArabic(long start, long n);

    qint32 m_numberStyle = 0;
    QString m_numberFormat;
    short m_level = 0;
};

} // namespace korvel
