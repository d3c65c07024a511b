#include "platform/common/Digits.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <optional>

using korvel::DigitValue;
using korvel::LeadingDigits;
using korvel::PlainDigits;

// Odd input as the documents may hold it: each reader keeps its own answer for
// signs, spaces, empty text, leading zeros, text after the digits, other
// scripts' digits and numbers too long to read.
TEST(CommonDigits, EachReaderAnswersOddInputItsOwnWay) {
    const struct {
        QByteArray text;
        std::optional<long> plain9;
        long leading;
    } cases[] = {
        {"", std::nullopt, 0},
        {"0", 0, 0},
        {"7", 7, 7},
        {"007", 7, 7},
        {"123456789", 123456789, 123456789},
        {"1234567890", std::nullopt, 1234567890},
        {"12a", std::nullopt, 12},
        {"a12", std::nullopt, 0},
        {" 3", std::nullopt, 0},
        {"3 ", std::nullopt, 3},
        {"-3", std::nullopt, 0},
        {"+3", std::nullopt, 0},
        {"3.5", std::nullopt, 3},
        {"\xd9\xa3", std::nullopt, 0}, // ARABIC-INDIC DIGIT THREE
        {"99999999999999999999999", std::nullopt, 999999999999999999},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlainDigits(c.text, 9), c.plain9) << c.text.constData();
        EXPECT_EQ(LeadingDigits(c.text), c.leading) << c.text.constData();
    }
    EXPECT_EQ(PlainDigits("32767", 5), 32767);
    EXPECT_EQ(PlainDigits("032767", 5), std::nullopt);

    EXPECT_EQ(DigitValue(QChar(u'0')), 0);
    EXPECT_EQ(DigitValue(QChar(u'9')), 9);
    EXPECT_EQ(DigitValue(QChar(u'a')), -1);
    EXPECT_EQ(DigitValue(QChar()), -1);
    EXPECT_EQ(DigitValue(QChar(u'/')), -1);
    EXPECT_EQ(DigitValue(QChar(u':')), -1);
    EXPECT_EQ(DigitValue(QChar(0x0663)), -1) << "a digit of another script is no digit";
    EXPECT_EQ(DigitValue(QChar(0xff13)), -1) << "nor is a full-width one";
}
