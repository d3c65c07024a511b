/*
 * Tests of how LevelFormat turns a count into a label and how KorvelMasterFormats reads the list
 * styles of a locale's master formats template. The fixtures point sLocalePath at a locale folder
 * of a sample program folder, and the formats are then read from the template under it. The tests
 * expect only styles whose names contain the product word, in any letter case, to be kept, and the
 * one named like the default to be selected. Any failed read shows one Word message and keeps what
 * was read before it. The startup tests run Main with a saved locale and check that it reads that
 * locale's template, or ends when it cannot.
 */
#include "app/core/KorvelMasterFormats.h"
#include "app/core/LevelFormat.h"
#include "app/core/ModuleState.h"
#include "app/core/Startup.h"
#include "platform/common/Error.h"
#include "platform/forms/EndProgram.h"
#include "platform/settings/Settings.h"

#include "ProgramFolderFixture.h"
#include "DocumentBuilder.h"
#include "WordPackageBuilder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace korvel;
using korvel::test::TestStyle;
using korvel::test::UniformLevels;

namespace {

// The one message every failed read of the template is expected to show, with an OK button only.
const QString kWordMessage = QStringLiteral("KorvelV3 requires Microsoft Word in order to run.");

// A format whose level 1 uses the given style; GetFormattedString is expected to give the bare
// label, without the "%1." around it.
LevelFormat level(long style) {
    LevelFormat f;
    f.SetLevel(1, QStringLiteral("%1."), style);
    return f;
}

// No digit stands for zero, so 27 = 1×26 + 1 gives "AA", 702 = 26×26 + 26 gives "ZZ", and the next
// count, 703, is the first with three letters.
TEST(LevelFormatTest, LettersCountInBijectiveBaseTwentySix) {
    const std::vector<std::pair<long, QString>> labels{
        {1, "A"},     {2, "B"},     {25, "Y"},      {26, "Z"},      {27, "AA"},
        {28, "AB"},   {52, "AZ"},   {53, "BA"},     {676, "YZ"},    {702, "ZZ"},
        {703, "AAA"}, {704, "AAB"}, {18278, "ZZZ"}, {18279, "AAAA"}};
    const LevelFormat upper = level(LevelFormat::kUpperLetter);
    const LevelFormat lower = level(LevelFormat::kLowerLetter);
    for (const auto& [n, label] : labels) {
        EXPECT_EQ(upper.GetFormattedString(n), label) << n;
        EXPECT_EQ(lower.GetFormattedString(n), label.toLower()) << n;
    }
}

TEST(LevelFormatTest, ArabicAndTheStylesWithoutLabel) {
    const LevelFormat arabic = level(LevelFormat::kArabic);
    for (long n : {1L, 2L, 9L, 10L, 99L, 32767L, 100000L})
        EXPECT_EQ(arabic.GetFormattedString(n), QString::number(n));
    // Roman numerals, ordinals, bullets and the rest show no label.
    for (long style : {1L, 2L, 5L, 22L, 23L, 255L, -1L})
        EXPECT_EQ(level(style).GetFormattedString(3), QString()) << style;

    // The accessors give back what SetLevel and the setters stored, whatever the level, format or
    // style.
    LevelFormat f;
    f.SetLevel(7, QStringLiteral("(%7)"), 4);
    EXPECT_EQ(f.nLevel(), 7);
    EXPECT_EQ(f.numberFormat(), QStringLiteral("(%7)"));
    EXPECT_EQ(f.numberStyle(), 4);
    f.setNumberFormat(QStringLiteral("%7."));
    f.setNumberStyle(0);
    EXPECT_EQ(f.numberFormat(), QStringLiteral("%7."));
    EXPECT_EQ(f.numberStyle(), 0);
}

// Starts every test in the USA sample locale; a test that changes sLocalePath reads another
// locale's template from then on.
class MasterFormatsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        sLocalePath = path(QStringLiteral("Locales/USA"));
    }
    // Where KorvelMasterFormats is expected to look for its template, as the first test checks
    // through Template().
    QString templatePath() const {
        return sLocalePath + QStringLiteral("/korvelMASTERFormats.dot");
    }
    QStringList names(const KorvelMasterFormats& formats) const {
        QStringList list;
        formats.GetStyleFormatListByName(list);
        return list;
    }
};

// The names come in the template's order, and the default is selected without any call to
// setSelectedFormat.
TEST_F(MasterFormatsTest, TheSampleTemplatesGiveTheirMasterFormats) {
    KorvelMasterFormats formats;
    EXPECT_EQ(formats.Template(), templatePath());
    ASSERT_TRUE(formats.InitializeFormats());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(names(formats), (QStringList{"korveldefault", "MyKorvelList", "KORVEL Outline"}));
    EXPECT_EQ(formats.SelectedFormat(), QStringLiteral("korveldefault"));
    EXPECT_EQ(formats.GetLevelFormat(QStringLiteral("korveldefault"), 2).numberFormat(),
              QStringLiteral("%1.%2."));
    EXPECT_EQ(formats.GetLevelFormat(QStringLiteral("korveldefault"), 2).numberStyle(), 3);
    EXPECT_EQ(formats.GetLevelFormat(QStringLiteral("korveldefault"), 2).nLevel(), 2);
    EXPECT_EQ(formats.GetLevelFormat(QStringLiteral("MyKorvelList"), 3).numberStyle(), 3);
    EXPECT_EQ(formats.GetLevelFormat(QStringLiteral("KORVEL Outline"), 1).numberStyle(), 1);

    sLocalePath = path(QStringLiteral("Locales/VARDEN_UK"));
    KorvelMasterFormats uk;
    ASSERT_TRUE(uk.InitializeFormats());
    EXPECT_EQ(names(uk), (QStringList{"korveldefault", "MyKorvelList", "Korvel Schedule"}));
    EXPECT_EQ(uk.GetLevelFormat(QStringLiteral("korveldefault"), 3).numberFormat(),
              QStringLiteral("%1.%2.%3"));

    // GetStyleFormatListByName appends to the list it is given: one kept entry plus the three UK
    // names makes 4.
    QStringList list{QStringLiteral("kept")};
    uk.GetStyleFormatListByName(list);
    EXPECT_EQ(list.size(), 4);
    EXPECT_EQ(list.front(), QStringLiteral("kept"));
}

// "Normal" and "Heading Numbers" lack the product word and are dropped; the default is found in
// any case, and SelectedFormat keeps the template's own spelling.
TEST_F(MasterFormatsTest, TheProductWordAndTheDefaultIgnoreLetterCase) {
    test::WriteTemplatePackage(templatePath(),
                               {{QStringLiteral("Normal"), {}},
                                {QStringLiteral("Heading Numbers"), UniformLevels("decimal")},
                                {QStringLiteral("Second KoRvEl"), UniformLevels("upperLetter")},
                                {QStringLiteral("KORVELDEFAULT"), UniformLevels("lowerLetter")}});
    KorvelMasterFormats formats;
    ASSERT_TRUE(formats.InitializeFormats());
    EXPECT_EQ(names(formats), (QStringList{"Second KoRvEl", "KORVELDEFAULT"}));
    EXPECT_EQ(formats.SelectedFormat(), QStringLiteral("KORVELDEFAULT"));

    // With no style named like the default, nothing is selected until the caller chooses a format.
    test::WriteTemplatePackage(templatePath(),
                               {{QStringLiteral("Korvel Only"), UniformLevels("decimal")}});
    KorvelMasterFormats noDefault;
    ASSERT_TRUE(noDefault.InitializeFormats());
    EXPECT_EQ(noDefault.SelectedFormat(), QString());
    noDefault.setSelectedFormat(QStringLiteral("Korvel Only"));
    EXPECT_EQ(noDefault.SelectedFormat(), QStringLiteral("Korvel Only"));
}

TEST_F(MasterFormatsTest, AnyFailedReadShowsTheWordMessageAndKeepsWhatWasRead) {
    // One level fewer than UniformLevels gives, for a style that must define every level.
    auto eightLevels = UniformLevels("decimal");
    eightLevels.pop_back();
    struct Case {
        const char* what;
        std::function<void()> make;
        QStringList kept;
    };
    const std::vector<Case> cases{
        {"no template", [this] { QFile::remove(templatePath()); }, {}},
        {"not a package", [this] { test::WriteFile(templatePath(), "not a zip at all"); }, {}},
        {"malformed styles",
         [this] { test::WriteTemplatePackage(templatePath(), "<w:styles", {}); },
         {}},
        {"product word without list template",
         [this] {
             test::WriteTemplatePackage(
                 templatePath(), {{QStringLiteral("korveldefault"), UniformLevels("decimal")},
                                  {QStringLiteral("Korvel Note"), {}},
                                  {QStringLiteral("MyKorvelList"), UniformLevels("decimal")}});
         },
         {"korveldefault"}},
        {"a level missing",
         [&] {
             test::WriteTemplatePackage(templatePath(),
                                        {{QStringLiteral("KorvelShort"), eightLevels}});
         },
         {}},
        {"two styles of one name",
         [this] {
             test::WriteTemplatePackage(
                 templatePath(), {{QStringLiteral("Korvel Twin"), UniformLevels("decimal")},
                                  {QStringLiteral("Korvel Twin"), UniformLevels("decimal")}});
         },
         {"Korvel Twin"}},
    };
    // Each case rebuilds the template before a fresh read. Reading stops at the first bad style,
    // so in the "product word without list template" case korveldefault is kept, "Korvel Note"
    // fails, and MyKorvelList is never reached; with two styles of one name, the first is kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // shown records each message box; clearing it lets each case count only its own message.
        shown.clear();
        c.make();
        KorvelMasterFormats formats;
        EXPECT_FALSE(formats.InitializeFormats());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].prompt, kWordMessage);
        EXPECT_EQ(shown[0].style, vbOKOnly);
        EXPECT_EQ(names(formats), c.kept);
    }
}

// Levels 0, 10 and -1 throw, as do names that differ from a read style only in case, unknown names
// and the empty name.
TEST_F(MasterFormatsTest, UnknownFormatsAndLevelsPassToTheCaller) {
    KorvelMasterFormats formats;
    ASSERT_TRUE(formats.InitializeFormats());
    for (long bad : {0L, 10L, -1L})
        EXPECT_THROW(formats.GetLevelFormat(QStringLiteral("korveldefault"), bad), Error) << bad;
    EXPECT_THROW(formats.GetLevelFormat(QStringLiteral("Legal List"), 1), Error);
    EXPECT_THROW(formats.GetLevelFormat(QStringLiteral("KORVELDEFAULT"), 1), Error)
        << "names compare exactly";
    EXPECT_THROW(formats.GetLevelFormat(QString(), 1), Error);
}

class MasterFormatsStartupTest : public test::ProgramFolderTest {};

// Main may end by throwing ProgramEnded; catching it lets the test check the state Main left
// behind.
TEST_F(MasterFormatsStartupTest, MainReadsTheLocalesMasterFormats) {
    SaveSetting(QStringLiteral("KorvelV3"), QStringLiteral("Options"), QStringLiteral("Locale"),
                QStringLiteral("VARDEN_UK"));
    try {
        Main();
    } catch (const ProgramEnded&) {
    }
    ASSERT_TRUE(oMasterFormats);
    EXPECT_EQ(oMasterFormats->Template(),
              path(QStringLiteral("Locales/VARDEN_UK/korvelMASTERFormats.dot")));
    // The VARDEN_UK template has three master formats, the same three the earlier test read from
    // it.
    EXPECT_EQ(oMasterFormats->colStyleFormats().Count(), 3);
    EXPECT_EQ(oMasterFormats->SelectedFormat(), QStringLiteral("korveldefault"));
    for (const auto& call : shown)
        EXPECT_NE(call.prompt, kWordMessage);
}

TEST_F(MasterFormatsStartupTest, MainEndsAtOnceWithoutAReadableTemplate) {
    SaveSetting(QStringLiteral("KorvelV3"), QStringLiteral("Options"), QStringLiteral("Locale"),
                QStringLiteral("USA"));
    // Without the template, Main is expected to end right after the Word message.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("Locales/USA/korvelMASTERFormats.dot"))));
    EXPECT_THROW(Main(), ProgramEnded);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, kWordMessage);
    EXPECT_EQ(shown[0].style, vbOKOnly);
    // An empty sXMLFilePath shows that nothing after the failed read loaded the locale's
    // specification.
    EXPECT_EQ(sXMLFilePath, QString()) << "the locale template is not loaded after the end";
}

} // namespace
