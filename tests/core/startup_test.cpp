/*
 * Tests the start-up path through Main and its helpers. These cover finding locale templates,
 * choosing the locale and storing it in settings, the application-information and
 * template-revision checks, and the constants and paths that Main sets. Each test runs in a
 * program folder prepared by ProgramFolderTest. The tests read the messages shown through `shown`,
 * supply the answers to them through `answers`, and treat a thrown ProgramEnded as the program
 * ending. The stored locale under KorvelV3/Options/Locale is written to arrange a case and read
 * back to observe what start-up chose.
 */
#include "app/core/ModuleState.h"
#include "app/core/Startup.h"
#include "app/core/XmlLoading.h"
#include "platform/common/Error.h"
#include "platform/forms/EndProgram.h"
#include "platform/settings/Settings.h"

#include "ProgramFolderFixture.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <sys/stat.h>

namespace korvel {
namespace {

using test::ProgramFolderTest;
using test::WriteFile;

class StartupTest : public ProgramFolderTest {
protected:
    // Reads the locale that start-up stored, for comparison after fnGetLocale or Main.
    QString storedLocale() {
        return GetSetting(QStringLiteral("KorvelV3"), QStringLiteral("Options"),
                          QStringLiteral("Locale"));
    }
    void storeLocale(const QString& name) {
        SaveSetting(QStringLiteral("KorvelV3"), QStringLiteral("Options"), QStringLiteral("Locale"),
                    name);
    }
    // Removes every locale folder and leaves one holding a single template, so exactly one locale
    // is a candidate.
    void makeOnlyLocale(const QString& folder) {
        QDir(path(QStringLiteral("Locales"))).removeRecursively();
        WriteFile(path(QStringLiteral("Locales/") + folder + QStringLiteral("/KorvelTest.xml")),
                  "<r/>");
    }
};

// A template is an XML file whose name holds the product word; neither the word nor the extension
// depends on letter case.
TEST_F(StartupTest, TemplateFileMatchesTheProductWordInAnyCase) {
    const QString folder = path(QStringLiteral("Locales/MIXED"));
    WriteFile(folder + QStringLiteral("/Navigation.xml"), "<r/>");
    WriteFile(folder + QStringLiteral("/KV200.xml"), "<r/>");
    // Navigation.xml and KV200.xml are XML files without the word, so the folder has no template
    // yet.
    EXPECT_TRUE(fnFindTemplateFile(folder).isEmpty())
        << "XML files without the product word are no template";
    EXPECT_FALSE(fnLocaleHasTemplate(QStringLiteral("MIXED")));
    WriteFile(folder + QStringLiteral("/KORVELmixed.XML"), "<r/>");
    EXPECT_EQ(fnFindTemplateFile(folder), folder + QStringLiteral("/KORVELmixed.XML"));
    EXPECT_TRUE(fnLocaleHasTemplate(QStringLiteral("MIXED")));
    // A folder that does not exist simply gives an empty path.
    EXPECT_TRUE(fnFindTemplateFile(path(QStringLiteral("Locales/NONE"))).isEmpty());
}

TEST_F(StartupTest, OnlyOrdinaryFilesAreTemplates) {
    // A pipe would hold the load for ever; a dangling link cannot load.
    const QString folder = path(QStringLiteral("Locales/ODD"));
    QDir().mkpath(folder);
    // A named pipe given a template's name.
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(folder + QStringLiteral("/KorvelPipe.xml")).constData(), 0644),
        0);
    // A link pointing at gone.xml, which does not exist.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/gone.xml"),
                            folder + QStringLiteral("/KorvelDangling.xml")));
    // A folder given a template's name.
    QDir().mkpath(folder + QStringLiteral("/KorvelFolder.xml"));
    EXPECT_TRUE(fnFindTemplateFile(folder).isEmpty());
    EXPECT_FALSE(fnLocaleHasTemplate(QStringLiteral("ODD")));

    WriteFile(path(QStringLiteral("real.xml")), "<r/>");
    // A link to an ordinary file is accepted, and the path returned is the link's, not its
    // target's.
    ASSERT_TRUE(
        QFile::link(path(QStringLiteral("real.xml")), folder + QStringLiteral("/KorvelLink.xml")));
    EXPECT_EQ(fnFindTemplateFile(folder), folder + QStringLiteral("/KorvelLink.xml"))
        << "a link to an ordinary file counts";
}

TEST_F(StartupTest, ALocaleFolderOfAnyLetterCaseStartsTheProgram) {
    // Unpacked as "Usa"; shown and stored as "USA", read from the folder as it is.
    makeOnlyLocale(QStringLiteral("Usa"));
    // The sample USA locale gives Main a real template to load; removing KorvelTest.xml leaves
    // KorvelUSA.xml as the only template found.
    test::CopyTree(test::SampleProgramFolder() + QStringLiteral("/Locales/USA"),
                   path(QStringLiteral("Locales/Usa")));
    QFile::remove(path(QStringLiteral("Locales/Usa/KorvelTest.xml")));
    // An empty, an upper-case and a lower-case stored name must each lead to the folder spelled
    // "Usa".
    for (const char* stored : {"", "USA", "usa"}) {
        SCOPED_TRACE(stored);
        storeLocale(QString::fromUtf8(stored));
        EXPECT_TRUE(fnLocaleHasTemplate(QStringLiteral("USA")));
        EXPECT_EQ(LocaleFolderName(QStringLiteral("USA")), QStringLiteral("Usa"));
        // Messages collect across rounds, so they are cleared before each Main.
        shown.clear();
        try {
            Main();
        } catch (const ProgramEnded&) {
            // Caught here instead of through EXPECT_NO_THROW, so that the failure shows the first
            // message's prompt.
            ADD_FAILURE() << "the program ended: "
                          << (shown.empty() ? std::string() : shown[0].prompt.toStdString());
        }
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(sLocaleSubPath, QStringLiteral("/Locales/Usa"));
        EXPECT_EQ(sLocaleTemplatePath, appPath() + QStringLiteral("/Locales/Usa/KorvelUSA.xml"));
        EXPECT_EQ(sImagesPath, appPath() + QStringLiteral("/Locales/Usa/Images"));
        EXPECT_FALSE(xmlDoc.documentElement().isNull());
        // The stored spelling is compared without regard to case.
        EXPECT_EQ(storedLocale().toUpper(), QStringLiteral("USA"));
    }
}

TEST_F(StartupTest, ALocaleFolderWhoseNameIsNotUtf8IsNamedInAMessage) {
    // Such a name has no text that leads back to the folder: the folder is
    // named, byte by byte where it must be, and the locales that can be used
    // still are.
    const QByteArray odd = QFile::encodeName(path(QStringLiteral("Locales"))) + "/FR\xe9";
    // Folder and template are made through the C calls on the raw byte path; ASSERT is allowed
    // because the lambda returns void.
    const auto makeOdd = [&] {
        ASSERT_EQ(::mkdir(odd.constData(), 0700), 0);
        QFile file;
        ASSERT_TRUE(file.open(std::fopen((odd + "/KorvelFR.xml").constData(), "w"),
                              QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        file.write("<r/>");
    };
    // Qt cannot name the folder either: it is removed by its bytes.
    const auto removeOdd = [&] {
        ::unlink((odd + "/KorvelFR.xml").constData());
        ::rmdir(odd.constData());
    };
    // Running removeOdd when the test leaves scope removes the folder even when an ASSERT ends the
    // test early. A second call after the explicit one only has unlink and rmdir fail with no
    // effect.
    const struct Cleanup {
        std::function<void()> remove;
        ~Cleanup() { remove(); }
    } cleanup{removeOdd};
    // The byte that is not UTF-8 appears in the message as an escape, while the rest of the name
    // stays as text.
    const QString expected =
        QStringLiteral("The locale folder \"FR\\xE9\" cannot be used: its name is not valid "
                       "UTF-8. Rename the folder to use the locale.");

    // Beside a locale that can be used: the message, and the program starts.
    makeOnlyLocale(QStringLiteral("Usa"));
    test::CopyTree(test::SampleProgramFolder() + QStringLiteral("/Locales/USA"),
                   path(QStringLiteral("Locales/Usa")));
    makeOdd();
    // An empty stored locale makes Main choose; the usable locale is then stored in upper case.
    storeLocale({});
    try {
        Main();
    } catch (const ProgramEnded&) {
        ADD_FAILURE() << "the program ended";
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, expected);
    EXPECT_EQ(shown[0].icon(), vbExclamation);
    EXPECT_EQ(storedLocale(), QStringLiteral("USA"));

    // Alone: the message, then the one for no locale at all.
    removeOdd();
    QDir(path(QStringLiteral("Locales"))).removeRecursively();
    QDir().mkpath(path(QStringLiteral("Locales")));
    makeOdd();
    storeLocale({});
    shown.clear();
    // OK answers the message about the odd folder; Cancel answers the prompt for no locale, so
    // Main ends.
    answers = {vbOK, vbCancel};
    EXPECT_THROW(Main(), ProgramEnded);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].prompt, expected);
    EXPECT_TRUE(shown[1].prompt.startsWith(QStringLiteral("No Locale templates are installed.")));
}

// The utility exists but lacks execute permission. OK asks for it to start, the start fails, and
// the second message reports the failure with its reason.
TEST_F(StartupTest, AnUpdateUtilityThatDoesNotStartIsReportedAndTheProgramEnds) {
    QDir(path(QStringLiteral("Locales"))).removeRecursively();
    WriteFile(path(QStringLiteral("nimbrel")), "#!/bin/sh\n");
    QFile::setPermissions(path(QStringLiteral("nimbrel")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    answers = {vbOK};
    EXPECT_THROW(Main(), ProgramEnded);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].prompt.startsWith(QStringLiteral("Main error ")))
        << shown[1].prompt.toStdString();
    EXPECT_GT(shown[1].prompt.size(), QStringLiteral("Main error ").size()) << "with the reason";
}

// A stored name that matches a folder with a template is returned as stored, without being
// upper-cased.
TEST_F(StartupTest, StoredLocaleIsUsedAsStored) {
    makeOnlyLocale(QStringLiteral("Usa"));
    storeLocale(QStringLiteral("Usa"));
    EXPECT_EQ(fnGetLocale(), QStringLiteral("Usa"));
    EXPECT_EQ(storedLocale(), QStringLiteral("Usa"));
}

// EMPTY has no template, so the first folder that has one is taken, upper-cased and stored in its
// place.
TEST_F(StartupTest, AStoredLocaleWithoutTemplateIsReplacedByTheFirstFoundInUpperCase) {
    makeOnlyLocale(QStringLiteral("Benelux"));
    QDir().mkpath(path(QStringLiteral("Locales/EMPTY")));
    storeLocale(QStringLiteral("EMPTY"));
    EXPECT_EQ(fnGetLocale(), QStringLiteral("BENELUX"));
    EXPECT_EQ(storedLocale(), QStringLiteral("BENELUX"));
}

// Without a Locales folder there is no locale, and nothing is stored.
TEST_F(StartupTest, NoLocaleFolderGivesNothing) {
    QDir(path(QStringLiteral("Locales"))).removeRecursively();
    EXPECT_TRUE(fnGetLocale().isEmpty());
    EXPECT_TRUE(storedLocale().isEmpty());
}

// Extension match is exact and case-sensitive. A name that is only the extension counts; an
// upper-cased name, a space-padded name or an empty one does not.
TEST_F(StartupTest, DocFileNames) {
    sDocExtension = QStringLiteral("kv3Doc");
    const struct {
        const char* path;
        bool expected;
    } cases[] = {{"/x/spec.kv3Doc", true},   {"kv3Doc", true}, {"/x/spec.KV3DOC", false},
                 {"/x/spec.kv3Doc ", false}, {"", false},      {"/x/spec.xml", false}};
    for (const auto& c : cases)
        EXPECT_EQ(fnIsDocFileName(QString::fromUtf8(c.path)), c.expected) << c.path;
}

// appInfo wraps the children in <Info> and loads them as the application information; panel writes
// a document with the given Revision and loads it.
class RevisionTest : public StartupTest {
protected:
    void appInfo(const QByteArray& children) {
        WriteFile(path(QStringLiteral("KorvelAppInfo.xml")), "<Info>" + children + "</Info>");
        ASSERT_TRUE(fnLoadAppInfo());
    }
    void panel(const QByteArray& revision) {
        WriteFile(path(QStringLiteral("panel.xml")), "<Doc><DocumentProperties><Revision>" +
                                                         revision +
                                                         "</Revision></DocumentProperties></Doc>");
        ASSERT_TRUE(fnLoadXMLDocument(path(QStringLiteral("panel.xml"))));
    }
    QString message;
};

// Both children list version 3.1.1, and only the first child's revision, R1, is accepted; R2 is
// refused with the message naming both values.
TEST_F(RevisionTest, TheFirstChildListingTheVersionDecides) {
    appInfo("<A TemplateFormatRevisionDate=\"R1\">3.1.1</A><A "
            "TemplateFormatRevisionDate=\"R2\">3.1.1</A>");
    panel("R1");
    EXPECT_TRUE(fnCheckTemplateRevision(message));
    panel("R2");
    EXPECT_FALSE(fnCheckTemplateRevision(message));
    EXPECT_EQ(
        message,
        QStringLiteral("The template revision R2 is not compatible with the version of this "
                       "application 3.1.1. Please update your locale template from the website."));
}

// "3.01.0001" and "3.1.1 " differ as text from the version 3.1.1, so no child matches and the
// not-found message is given.
TEST_F(RevisionTest, VersionTextHasNoLeadingZerosAndComparesExactly) {
    appInfo("<A TemplateFormatRevisionDate=\"R1\">3.01.0001</A><A "
            "TemplateFormatRevisionDate=\"R1\">3.1.1 </A>");
    panel("R1");
    EXPECT_FALSE(fnCheckTemplateRevision(message));
    EXPECT_EQ(message,
              QStringLiteral("Korvel Application Information was not found. Please contact ") +
                  SupportContactAddress + QStringLiteral("."));
}

// A child without the revision attribute, or a document without Revision, throws Error instead of
// returning false.
TEST_F(RevisionTest, MalformedInformationPassesToTheCaller) {
    appInfo("<A>3.1.1</A>");
    panel("R1");
    EXPECT_THROW(fnCheckTemplateRevision(message), Error);
    appInfo("<A TemplateFormatRevisionDate=\"R1\">3.1.1</A>");
    WriteFile(path(QStringLiteral("panel.xml")), "<Doc><DocumentProperties/></Doc>");
    ASSERT_TRUE(fnLoadXMLDocument(path(QStringLiteral("panel.xml"))));
    EXPECT_THROW(fnCheckTemplateRevision(message), Error);
}

// The sample templates must pass against the fixture's own KorvelAppInfo.xml.
TEST_F(RevisionTest, SampleTemplatesAreAccepted) {
    ASSERT_TRUE(fnLoadAppInfo());
    for (const char* rel : {"Locales/USA/KV200.xml", "Locales/VARDEN_UK/KN10.xml"}) {
        ASSERT_TRUE(fnLoadXMLDocument(path(QString::fromUtf8(rel))));
        EXPECT_TRUE(fnCheckTemplateRevision(message)) << message.toStdString();
    }
}

// Both OK and Cancel end the program; ASSERT_GE allows for further messages after the first one.
TEST_F(StartupTest, NoLocaleOffersTheUpdateUtilityAndEnds) {
    QDir(path(QStringLiteral("Locales"))).removeRecursively();
    for (int answer : {static_cast<int>(vbOK), static_cast<int>(vbCancel)}) {
        shown.clear();
        answers = {answer};
        EXPECT_THROW(Main(), ProgramEnded);
        ASSERT_GE(shown.size(), 1u);
        EXPECT_EQ(
            shown[0].prompt,
            QStringLiteral("No Locale templates are installed. Please allow Nimbrel to run now. "
                           "Then download and install at least one locale template package."));
        EXPECT_EQ(shown[0].title, QStringLiteral("Locale template required to continue"));
        EXPECT_EQ(shown[0].style, vbOKCancel);
    }
}

TEST_F(StartupTest, MissingOrBrokenAppInfoEndsWithItsOwnMessage) {
    for (const QByteArray& content : {QByteArray(), QByteArray("<KorvelAppInfo>"),
                                      QByteArray("<!DOCTYPE r [<!ELEMENT r EMPTY>]><r><x/></r>")}) {
        shown.clear();
        if (content.isEmpty())
            QFile::remove(path(QStringLiteral("KorvelAppInfo.xml")));
        else
            WriteFile(path(QStringLiteral("KorvelAppInfo.xml")), content);
        EXPECT_THROW(Main(), ProgramEnded);
        // Each case shows exactly the one message, with no separate report from the XML parser.
        ASSERT_EQ(shown.size(), 1u) << "no parser report for the application information";
        EXPECT_EQ(shown[0].prompt,
                  QStringLiteral(
                      "Application folder is missing KorvelAppInfo.xml file. Unable to continue."));
        EXPECT_EQ(shown[0].style, vbOKOnly);
    }
}

// Main may end here, and that ending is ignored; only the constants and paths it set are checked.
TEST_F(StartupTest, SetsTheConstantsAndTheLocalePaths) {
    storeLocale(QStringLiteral("VARDEN_UK"));
    try {
        Main();
    } catch (const ProgramEnded&) {
    }
    EXPECT_EQ(sVersionText, QStringLiteral("Version 3.1.1"));
    EXPECT_EQ(sAppTitle, QStringLiteral("Korvel"));
    EXPECT_EQ(sFileFilter, QStringLiteral("Korvel Document Files (*.kv3Doc)|*.kv3Doc"));
    EXPECT_EQ(sDefaultFileName, QStringLiteral("untitled.kv3Doc"));
    EXPECT_EQ(sDocExtension, QStringLiteral("kv3Doc"));
    EXPECT_EQ(sLocaleSubPath, QStringLiteral("/Locales/VARDEN_UK"));
    EXPECT_EQ(sLocalePath, appPath() + QStringLiteral("/Locales/VARDEN_UK"));
    EXPECT_EQ(sImagesPath, appPath() + QStringLiteral("/Locales/VARDEN_UK/Images"));
    EXPECT_EQ(sLocaleTemplatePath,
              appPath() + QStringLiteral("/Locales/VARDEN_UK/KorvelVardenUK.xml"));
    // The XML path being loaded is the locale template itself.
    EXPECT_EQ(sXMLFilePath, sLocaleTemplatePath);
    EXPECT_EQ(lStartScreen, 1);
    EXPECT_EQ(sWizardStep, QStringLiteral("N1"));
}

} // namespace
} // namespace korvel
