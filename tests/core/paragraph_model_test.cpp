#include "app/core/ModuleState.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "platform/common/Error.h"
#include "platform/controls/TreeView.h"

#include "DocumentBuilder.h"
#include "ProgramFolderFixture.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using namespace korvel;
using korvel::test::TestParagraph;

namespace {

class ParagraphModelTest : public test::ProgramFolderTest {
protected:
    void TearDown() override {
        SetRemoveParagraphCallback(nullptr);
        test::ProgramFolderTest::TearDown();
    }
    // Loads the paragraphs and builds the model from the first one.
    void build(const std::vector<TestParagraph>& paragraphs, const QString& extra = {}) {
        ASSERT_TRUE(test::LoadSpecDocument(test::SpecDocumentText(paragraphs, extra)));
        xml::Node first = test::FirstBodyParagraph();
        oRootParagraph->AddChildren(first);
    }
    Paragraph& p(const QString& id) { return *colParagraphs().Item(id); }
};

TEST_F(ParagraphModelTest, TheOutlineFollowsTheLevels) {
    struct Case {
        std::vector<int> levels;
        QString outline;
    };
    const std::vector<Case> cases{
        {{}, ""},
        {{1, 2, 2, 3, 1}, "P1(P2 P3(P4)) P5"},
        // Down by two: a child of the one before; back to 2 finds no level-1
        // paragraph on the climb from the root, so the build ends.
        {{1, 3, 2, 1}, "P1(P2)"},
        {{3, 1, 2}, "P1 P2(P3)"},
        // The first paragraph sits under the root whatever its level; the climb
        // for the last finds no level-1 paragraph and ends the build.
        {{2, 2, 3, 4, 3, 2}, "P1 P2(P3(P4) P5)"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 1}, "P1(P2(P3(P4(P5(P6(P7(P8(P9)))))))) P10"},
        {{1, 2, 3, 2, 3, 3, 1, 2}, "P1(P2(P3) P4(P5 P6)) P7(P8)"},
    };
    for (const auto& c : cases) {
        build(test::LevelsOnly(c.levels));
        EXPECT_EQ(test::OutlineText(*oRootParagraph), c.outline) << c.outline.toStdString();
        // The map holds the root and what the outline shows, in body order.
        QStringList keys;
        for (const auto& k : colParagraphs().Keys())
            keys << k;
        QStringList expected{QStringLiteral("P0")};
        for (const auto& part :
             QString(c.outline).replace('(', ' ').replace(')', ' ').split(' ', Qt::SkipEmptyParts))
            expected << part;
        std::sort(expected.begin() + 1, expected.end(), [](const QString& a, const QString& b) {
            return a.mid(1).toInt() < b.mid(1).toInt();
        });
        EXPECT_EQ(keys, expected) << c.outline.toStdString();
    }
}

TEST_F(ParagraphModelTest, TheElementComesBackWhereTheBuildStopped) {
    ASSERT_TRUE(test::LoadSpecDocument(test::SpecDocumentText(test::LevelsOnly({1, 3, 2, 1}))));
    xml::Node element = test::FirstBodyParagraph();
    oRootParagraph->AddChildren(element);
    EXPECT_EQ(element, xmlDoc.nodeFromID(QStringLiteral("P3")));

    ASSERT_TRUE(test::LoadSpecDocument(test::SpecDocumentText(test::LevelsOnly({1, 2}))));
    element = test::FirstBodyParagraph();
    oRootParagraph->AddChildren(element);
    EXPECT_TRUE(element.isNull()) << "the whole run was used";

    ASSERT_TRUE(test::LoadSpecDocument(test::SpecDocumentText({{1}, {1, "1", "x", "maybe"}})));
    element = test::FirstBodyParagraph();
    EXPECT_THROW(oRootParagraph->AddChildren(element), Error);
    EXPECT_EQ(element, xmlDoc.nodeFromID(QStringLiteral("P2"))) << "the element that failed";
}

TEST_F(ParagraphModelTest, BuiltParagraphsCarryTheElementsValues) {
    build({{1, "1", "Scope\tof\twork", "1"}, {2, "2", "Hidden", "FALSE"}, {2, "0", "Plain"}});
    EXPECT_EQ(p("P1").Text(), QStringLiteral("Scope.of.work"));
    EXPECT_TRUE(p("P1").Edited());
    EXPECT_EQ(p("P1").Level(), QStringLiteral("1"));
    EXPECT_EQ(p("P1").parentID(), QStringLiteral("P0"));
    EXPECT_EQ(p("P1").Number(), 1);
    EXPECT_EQ(p("P2").Selected(), QStringLiteral("2"));
    EXPECT_FALSE(p("P2").Edited());
    EXPECT_EQ(p("P3").parentID(), QStringLiteral("P1"));
    EXPECT_EQ(p("P3").Parent().get(), &p("P1"));
    EXPECT_EQ(oRootParagraph->Parent(), oRootParagraph);

    // Elements without Edited get it in xmlDoc once the save writes it, the
    // others keep theirs.
    fnWriteEditedOfReadElements(xmlDoc);
    EXPECT_EQ(xmlDoc.nodeFromID(QStringLiteral("P3")).getAttribute(QStringLiteral("Edited")),
              fnEditedToText(false));
    EXPECT_EQ(xmlDoc.nodeFromID(QStringLiteral("P1")).getAttribute(QStringLiteral("Edited")),
              QStringLiteral("1"));
    EXPECT_TRUE(xmlDoc.xml().contains(QStringLiteral("Edited=\"False\"")));
}

// The Edited="False" of an element a build read reaches the saved document
// however the model changed since: also when the paragraph left the model
// (a build again from further on) or the element was copied; an element no
// build read gets none.
TEST_F(ParagraphModelTest, EveryElementABuildReadIsWrittenWithItsEditedFlag) {
    // The build stops at P3 (no level-1 paragraph for the climb).
    build(test::LevelsOnly({1, 3, 2, 1}));
    // Built again from P2: P1 is no paragraph of the model any more.
    oRootParagraph = test::NewRootParagraph();
    xml::Node from = xmlDoc.nodeFromID(QStringLiteral("P2"));
    oRootParagraph->AddChildren(from);
    ASSERT_FALSE(colParagraphs().Exists(QStringLiteral("P1")));
    xml::Node copy = xmlDoc.nodeFromID(QStringLiteral("P2")).cloneNode(true);
    copy.setAttribute(QStringLiteral("ID"), QStringLiteral("P9"));
    xmlDoc.nodeFromID(QStringLiteral("P4")).parentNode().appendChild(copy);

    fnWriteEditedOfReadElements(xmlDoc);
    const auto edited = [](const char* id) {
        return xmlDoc.nodeFromID(QString::fromLatin1(id)).getAttribute(QStringLiteral("Edited"));
    };
    EXPECT_EQ(edited("P1"), fnEditedToText(false));
    EXPECT_EQ(edited("P2"), fnEditedToText(false));
    EXPECT_EQ(edited("P9"), fnEditedToText(false)) << "the copy of an element read";
    EXPECT_EQ(edited("P3"), std::nullopt) << "no build read it";
    EXPECT_EQ(edited("P4"), std::nullopt);
}

// An element without Selected (the build fails on it) takes Edited at the
// build, so that the Selected the program gives it later comes after it, as it
// always did.
TEST_F(ParagraphModelTest, EditedComesBeforeASelectedTheProgramAddsLater) {
    ASSERT_TRUE(test::LoadSpecDocument(
        test::SpecDocumentText({}, QStringLiteral("<Paragraph ID=\"P1\" Level=\"1\">"
                                                  "<Text>x</Text></Paragraph>"))));
    xml::Node first = test::FirstBodyParagraph();
    EXPECT_THROW(oRootParagraph->AddChildren(first), Error);
    xml::Node element = xmlDoc.nodeFromID(QStringLiteral("P1"));
    element.setAttribute(QStringLiteral("Selected"), QStringLiteral("1"));
    fnWriteEditedOfReadElements(xmlDoc);
    EXPECT_TRUE(element.xml().startsWith(
        QStringLiteral("<Paragraph ID=\"P1\" Level=\"1\" Edited=\"False\" Selected=\"1\">")))
        << element.xml().toStdString();
}

TEST_F(ParagraphModelTest, TheEditedReaderTakesNumbersAndTrueFalseOnly) {
    const std::vector<std::pair<QString, bool>> accepted{
        {"0", false},  {"1", true},    {"-1", true},   {"2", true},      {"0.0", false},
        {"0.5", true}, {"True", true}, {"tRUE", true}, {"false", false}, {"FALSE", false}};
    for (const auto& [text, value] : accepted)
        EXPECT_EQ(fnEditedFromText(text), value) << text.toStdString();
    for (const QString text : {"", " ", "yes", "1a", "T", "Truth", "0x1", "--1"}) {
        try {
            fnEditedFromText(text);
            ADD_FAILURE() << "accepted '" << text.toStdString() << "'";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), errors::TypeMismatch);
        }
    }
    EXPECT_TRUE(fnEditedFromText(fnEditedToText(true)));
    EXPECT_FALSE(fnEditedFromText(fnEditedToText(false)));
}

TEST_F(ParagraphModelTest, BuildFailuresPassToTheCallerKeepingWhatWasBuilt) {
    struct Case {
        const char* what;
        std::vector<TestParagraph> paragraphs;
        QString extra;
        long number;
    };
    const std::vector<Case> cases{
        {"Edited refused", {{1}, {1, "1", "x", "perhaps"}, {1}}, {}, errors::TypeMismatch},
        {"Edited empty", {{1}, {2, "1", "x", ""}}, {}, errors::TypeMismatch},
        {"no Text",
         {{1}},
         "<Paragraph ID=\"P9\" Level=\"1\" Selected=\"1\"/>",
         errors::ObjectNotSet},
        {"no Level",
         {{1}},
         "<Paragraph ID=\"P9\" Selected=\"1\"><Text>t</Text></Paragraph>",
         errors::InvalidUseOfNull},
        {"Level not a number",
         {{1}},
         "<Paragraph ID=\"P9\" Level=\"one\" Selected=\"1\"><Text>t</Text></Paragraph>",
         errors::TypeMismatch},
        {"ID above 32767",
         {{1}},
         "<Paragraph ID=\"P32768\" Level=\"1\" Selected=\"1\"><Text>t</Text></Paragraph>",
         errors::Overflow},
        {"comment in the body", {{1}}, "<!-- a note -->", errors::TypeMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(test::LoadSpecDocument(test::SpecDocumentText(c.paragraphs, c.extra)));
        xml::Node first = test::FirstBodyParagraph();
        try {
            oRootParagraph->AddChildren(first);
            ADD_FAILURE() << "built";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), c.number);
        }
        EXPECT_TRUE(colParagraphs().Exists(QStringLiteral("P1")));
        EXPECT_TRUE(oRootParagraph->Children().Exists(QStringLiteral("P1")));
    }
    // An ID already in the map.
    ASSERT_TRUE(test::LoadSpecDocument(test::SpecDocumentText({{1}, {1}})));
    auto stray = std::make_shared<Paragraph>();
    stray->setID(QStringLiteral("P2"));
    colParagraphs().Add(QStringLiteral("P2"), stray);
    xml::Node first = test::FirstBodyParagraph();
    try {
        oRootParagraph->AddChildren(first);
        ADD_FAILURE() << "built over a duplicate";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::KeyNotUnique);
    }
    EXPECT_EQ(oRootParagraph->Children().Keys(), std::vector<QString>{QStringLiteral("P1")});
}

TEST_F(ParagraphModelTest, HundredThousandParagraphsBuildAndRemoveWithoutDeepCalls) {
    // A staircase as deep as half the document, then a saw tooth of levels 1
    // to 9: a builder or remover that went one call deeper per level would
    // exhaust the stack. Numbers stop at 32767, so the IDs repeat numbers with
    // leading zeros to stay distinct.
    const int n = 100000;
    std::vector<TestParagraph> paragraphs;
    paragraphs.reserve(n);
    for (int i = 0; i < n; ++i) {
        const int level = i < n / 2 ? i + 1 : ((i - n / 2) % 9) + 1;
        const QString id = QStringLiteral("P") + QString(i / 30000, QLatin1Char('0')) +
                           QString::number(i % 30000 + 1);
        paragraphs.push_back({level, "1", "t", "0", id});
    }
    build(paragraphs);
    ASSERT_EQ(colParagraphs().Count(), n + 1);
    const QString deepest = paragraphs[n / 2 - 1].id;
    EXPECT_EQ(p(deepest).Level(), QString::number(n / 2));
    EXPECT_EQ(p(deepest).parentID(), paragraphs[n / 2 - 2].id);
    EXPECT_EQ(p(paragraphs[n / 2].id).parentID(), QStringLiteral("P0"));
    EXPECT_EQ(p(paragraphs[n / 2 + 1].id).parentID(), paragraphs[n / 2].id);

    std::size_t calls = 0;
    SetRemoveParagraphCallback([&calls](Paragraph&) { ++calls; });
    EXPECT_TRUE(oRootParagraph->Remove(QStringLiteral("P1")));
    EXPECT_EQ(calls, static_cast<std::size_t>(n / 2));
    EXPECT_EQ(colParagraphs().Count(), n / 2 + 1);
    EXPECT_TRUE(xmlDoc.nodeFromID(deepest).isNull());
}

TEST_F(ParagraphModelTest, TheTextRule) {
    Paragraph para;
    para.setText(QStringLiteral("First\ttext"));
    EXPECT_EQ(para.Text(), QStringLiteral("First.text"));
    EXPECT_FALSE(para.Edited()) << "the first text is no edit";
    para.setText(QStringLiteral("First.text"));
    EXPECT_FALSE(para.Edited()) << "the same text after the tab rule is no edit";
    para.setText(QStringLiteral("First\ttext"));
    EXPECT_FALSE(para.Edited());
    para.setText(QStringLiteral("Changed"));
    EXPECT_TRUE(para.Edited());

    Paragraph emptied;
    emptied.setText(QString());
    emptied.setText(QStringLiteral("now"));
    EXPECT_FALSE(emptied.Edited());
}

TEST_F(ParagraphModelTest, IDsGiveTheirNumberWithinSixteenBits) {
    Paragraph para;
    for (const auto& [id, number] : std::vector<std::pair<QString, short>>{
             {"P0", 0}, {"P12", 12}, {"P007", 7}, {"P32767", 32767}}) {
        para.setID(id);
        EXPECT_EQ(para.ID(), id);
        EXPECT_EQ(para.Number(), number);
    }
    for (const auto& [id, number] :
         std::vector<std::pair<QString, long>>{{"P32768", errors::Overflow},
                                               {"P99999999999", errors::Overflow},
                                               {"P", errors::TypeMismatch},
                                               {"Px1", errors::TypeMismatch},
                                               {"P-1", errors::TypeMismatch},
                                               {"", errors::TypeMismatch}}) {
        try {
            para.setID(id);
            ADD_FAILURE() << id.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), number) << id.toStdString();
        }
        EXPECT_EQ(para.ID(), QStringLiteral("P32767")) << "a refused ID changes nothing";
    }
}

// The level reader reads plain digits on its own; every text reads as the
// whole-number conversion of the trimmed text reads it, or is refused as it
// refuses it.
TEST_F(ParagraphModelTest, LevelsReadAsTheTrimmedTextConverts) {
    for (const QString& level :
         {QStringLiteral("1"),          QStringLiteral("9"),
          QStringLiteral("0"),          QStringLiteral("07"),
          QStringLiteral("12"),         QStringLiteral("123456789"),
          QStringLiteral("1234567890"), QStringLiteral("99999999999999999999"),
          QStringLiteral(" 3"),         QStringLiteral("3 "),
          QStringLiteral("\t4\n"),      QStringLiteral("+5"),
          QStringLiteral("-2"),         QStringLiteral(""),
          QStringLiteral(" "),          QStringLiteral("x"),
          QStringLiteral("1x"),         QStringLiteral("1 2"),
          QStringLiteral("0x1F"),       QString(QChar(0x0663)),
          QString(QChar(0xFF13))}) {
        bool ok = false;
        const long want = level.trimmed().toLong(&ok);
        try {
            const long got = fnParagraphLevelValue(level);
            EXPECT_TRUE(ok) << "read " << got << " from \"" << level.toStdString() << '"';
            EXPECT_EQ(got, want) << '"' << level.toStdString() << '"';
        } catch (const Error& e) {
            EXPECT_FALSE(ok) << "refused \"" << level.toStdString() << '"';
            EXPECT_EQ(e.Number(), errors::TypeMismatch);
        }
    }
}

TEST_F(ParagraphModelTest, ChildListOperations) {
    build(test::LevelsOnly({1, 2, 2, 1}));
    auto& p1 = p("P1");
    p1.AddAfter(QStringLiteral("P10"), QStringLiteral("P2"));
    EXPECT_EQ(p1.Children().Keys(), (std::vector<QString>{"P2", "P10", "P3"}));

    // Refused: the existing ID is no child, or the new one already is.
    p1.AddAfter(QStringLiteral("P11"), QStringLiteral("P4"));
    p1.AddAfter(QStringLiteral("P3"), QStringLiteral("P2"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].prompt, QStringLiteral("Unable to add new paragraph"));
    EXPECT_EQ(shown[0].style, vbOKOnly);
    EXPECT_EQ(p1.Children().Keys(), (std::vector<QString>{"P2", "P10", "P3"}));

    p("P2").InsertSibling(QStringLiteral("P12"));
    EXPECT_EQ(p1.Children().Keys(), (std::vector<QString>{"P2", "P12", "P10", "P3"}));
    p("P3").InsertChild(QStringLiteral("P13"));
    EXPECT_EQ(p("P3").Children().Keys(), std::vector<QString>{"P13"});
    p1.InsertChild(QStringLiteral("P14"));
    EXPECT_EQ(p1.Children().Keys().front(), QStringLiteral("P14"));
    p1.RemoveChild(QStringLiteral("P10"));
    EXPECT_EQ(p1.Children().Keys(), (std::vector<QString>{"P14", "P2", "P12", "P3"}));
    EXPECT_THROW(p1.RemoveChild(QStringLiteral("P10")), Error);
    EXPECT_THROW(p1.InsertChild(QStringLiteral("P2")), Error);
}

TEST_F(ParagraphModelTest, RemoveTakesTheSubtreeDeepestFirstFromEveryPlace) {
    build(test::LevelsOnly({1, 2, 3, 3, 2, 1, 2}));
    TreeView tree;
    std::vector<QString> removed;
    SetRemoveParagraphCallback([&removed](Paragraph& gone) {
        // The paragraph is out of the map when the editor hears of it, but
        // still whole (its tree node is what the editor needs).
        EXPECT_FALSE(colParagraphs().Exists(gone.ID()));
        ASSERT_TRUE(gone.tvNode());
        EXPECT_EQ(gone.tvNode()->Key(), gone.ID());
        removed.push_back(gone.ID());
    });
    for (const auto& entry : colParagraphs())
        entry.second->setTvNode(tree.Nodes().Add(entry.first, entry.first));

    // Only what lies below the paragraph asked: not a sibling's subtree, not
    // an ancestor.
    EXPECT_FALSE(p("P2").Remove(QStringLiteral("P5")));
    EXPECT_FALSE(p("P3").Remove(QStringLiteral("P1")));
    EXPECT_FALSE(p("P6").Remove(QStringLiteral("P4")));
    EXPECT_TRUE(removed.empty());

    EXPECT_TRUE(oRootParagraph->Remove(QStringLiteral("P1")));
    EXPECT_EQ(removed, (std::vector<QString>{"P3", "P4", "P2", "P5", "P1"}));
    EXPECT_EQ(colParagraphs().Keys(), (std::vector<QString>{"P0", "P6", "P7"}));
    EXPECT_EQ(oRootParagraph->Children().Keys(), std::vector<QString>{"P6"});
    for (const QString id : {"P1", "P2", "P3", "P4", "P5"})
        EXPECT_TRUE(xmlDoc.nodeFromID(id).isNull()) << id.toStdString();
    EXPECT_EQ(test::DocumentStates(), QStringLiteral("1 1"));

    // A paragraph deeper down is found from the root.
    removed.clear();
    EXPECT_TRUE(oRootParagraph->Remove(QStringLiteral("P7")));
    EXPECT_EQ(removed, std::vector<QString>{"P7"});
    EXPECT_TRUE(p("P6").Children().isEmpty());

    // "P0" and unknown IDs change nothing.
    removed.clear();
    const QString before = xmlDoc.xml();
    EXPECT_TRUE(oRootParagraph->Remove(QStringLiteral("P0")));
    EXPECT_FALSE(oRootParagraph->Remove(QStringLiteral("P99")));
    EXPECT_FALSE(p("P6").Remove(QStringLiteral("P0x")));
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(xmlDoc.xml(), before);
    EXPECT_EQ(colParagraphs().Keys(), (std::vector<QString>{"P0", "P6"}));
}

// After an edit the editor asks whether a reload would read the model it
// holds; the answer must follow every way the two can part.
TEST_F(ParagraphModelTest, TheModelReadsAsBuiltUntilDocumentAndModelPart) {
    const auto element = [](const char* id) { return xmlDoc.nodeFromID(QLatin1String(id)); };
    const auto body = [] { return test::FirstBodyParagraph().parentNode(); };
    struct Case {
        const char* what;
        std::vector<int> levels;
        std::function<void(Paragraph&)> change;
        bool asBuilt;
    };
    const std::vector<Case> cases{
        {"as loaded", {1, 2, 2, 3, 1}, nullptr, true},
        {"a build that stopped at a level", {1, 3, 2, 1}, nullptr, true},
        {"an empty body", {}, nullptr, true},
        {"a level with blanks, read the build's way",
         {1, 2, 2},
         [&](Paragraph&) {
             element("P3").setAttribute(QStringLiteral("Level"), QStringLiteral(" 2 "));
         },
         true},
        {"a level the build cannot read stops it with an error",
         {1, 2, 2},
         [&](Paragraph&) {
             element("P2").setAttribute(QStringLiteral("Level"), QStringLiteral("x"));
         },
         true},
        {"a level that moves a paragraph under another",
         {1, 2, 2},
         [&](Paragraph&) {
             element("P3").setAttribute(QStringLiteral("Level"), QStringLiteral("3"));
         },
         false},
        {"a level that moves a paragraph up a level",
         {1, 2, 3, 1},
         [&](Paragraph&) {
             element("P4").setAttribute(QStringLiteral("Level"), QStringLiteral("2"));
         },
         false},
        {"an element the model lacks",
         {1, 2},
         [&](Paragraph&) { body().appendChild(element("P2").cloneNode(true)); },
         false},
        {"an element that went from the document",
         {1, 2, 2},
         [&](Paragraph&) { body().removeChild(element("P3")); },
         false},
        {"children in another order",
         {1, 2, 2},
         [](Paragraph& root) {
             Paragraph& p1 = *colParagraphs().Item(QStringLiteral("P1"));
             p1.RemoveChild(QStringLiteral("P2"));
             p1.AddChild(QStringLiteral("P2"));
             (void)root;
         },
         false},
        {"a child whose parent says otherwise",
         {1, 2, 1},
         [](Paragraph&) {
             colParagraphs().Item(QStringLiteral("P2"))->setParentID(QStringLiteral("P3"));
         },
         false},
        {"a child key with no paragraph",
         {1, 2},
         [](Paragraph&) { colParagraphs().Remove(QStringLiteral("P2")); },
         false},
        {"a paragraph the outline does not reach",
         {1, 2},
         [](Paragraph&) {
             auto extra = std::make_shared<Paragraph>();
             extra->setID(QStringLiteral("P9"));
             extra->setParentID(QStringLiteral("P0"));
             colParagraphs().Add(QStringLiteral("P9"), extra);
         },
         false},
    };
    for (const Case& c : cases) {
        build(test::LevelsOnly(c.levels));
        if (c.change) c.change(*oRootParagraph);
        EXPECT_EQ(fnModelReadsAsBuilt(test::FirstBodyParagraph()), c.asBuilt) << c.what;
    }
}

// The editor's delete and its two adds, at the model's level, noted for the
// check after them as the editor notes them.
void removeNoted(const QString& id) {
    const ModelEditNote note = fnNoteBeforeRemoving(id);
    if (oRootParagraph->Remove(id)) fnNoteRemoved(note);
}

void addNoted(const QString& refID, bool below) {
    const ModelEditNote note = fnNoteBeforeAdding();
    static int added = 100;
    const QString id = QStringLiteral("P%1").arg(++added);
    const std::shared_ptr<Paragraph> ref = colParagraphs().Item(refID);
    const xml::Node first = test::FirstBodyParagraph();
    xml::Node body = xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentBody"));
    const long refLevel = refID == QLatin1String("P0") ? 0 : fnParagraphLevelValue(ref->Level());
    const QString level = QString::number(below ? std::min<long>(refLevel + 1, 9) : refLevel);
    xml::Node element = xmlDoc.createElement(QStringLiteral("Paragraph"));
    element.setAttribute(QStringLiteral("ID"), id);
    element.setAttribute(QStringLiteral("Level"), level);
    element.setAttribute(QStringLiteral("Selected"), QStringLiteral("1"));
    element.appendChild(xmlDoc.createElement(QStringLiteral("Text")));
    auto p = std::make_shared<Paragraph>();
    p->setID(id);
    p->setLevel(level);
    if (below) {
        p->setParentID(refID);
        ref->InsertChild(id);
    } else {
        p->setParentID(ref->parentID());
        ref->InsertSibling(id);
    }
    colParagraphs().Add(id, p);
    if (refID == QLatin1String("P0")) {
        body.insertBefore(element, first);
    } else if (below) {
        body.insertBefore(element, xmlDoc.nodeFromID(refID).nextSibling());
    } else {
        xml::Node next = xmlDoc.nodeFromID(refID).nextSibling();
        while (!next.isNull() &&
               fnParagraphLevelValue(next.attributeText(QStringLiteral("Level"))) > refLevel)
            next = next.nextSibling();
        body.insertBefore(element, next);
    }
    fnNoteAdded(note, element, id);
}

// Right after an add or a delete the check reads only around the change
// where the model read as built before; its answer is the whole walk's at
// every end of the run: the element the build stops at, the end of the body,
// the first paragraph, an element the build fails on.
TEST_F(ParagraphModelTest, TheCheckAfterAnEditAnswersAsTheWholeWalk) {
    enum Edit { Delete, AddBelow, AddAfter };
    struct Case {
        const char* what;
        QString body;
        Edit edit;
        const char* id;
        bool asBuilt;
        bool around; // read around the change, not by the whole walk
    };
    const auto levels = [](const std::vector<int>& l) {
        return test::SpecDocumentText(test::LevelsOnly(l));
    };
    // Paragraph elements written out, for what the builder does not make.
    const auto raw = [](const std::vector<std::pair<const char*, const char*>>& paragraphs) {
        QString body;
        int n = 0;
        for (const auto& [level, text] : paragraphs) {
            body += QStringLiteral("<Paragraph ID=\"P%1\" Level=\"%2\" Selected=\"1\">")
                        .arg(++n)
                        .arg(QLatin1String(level));
            if (text) body += QStringLiteral("<Text>%1</Text>").arg(QLatin1String(text));
            body += QStringLiteral("</Paragraph>\n");
        }
        return test::SpecDocumentText({}, body);
    };
    const std::vector<Case> cases{
        {"a leaf in a plain outline", levels({1, 2, 2, 1}), Delete, "P3", true, true},
        {"a subtree in a plain outline", levels({1, 2, 3, 2, 1}), Delete, "P2", true, true},
        {"the first paragraph", levels({1, 2, 1}), Delete, "P1", true, true},
        {"the last paragraph: the walk ends at the end", levels({1, 2, 2}), Delete, "P3", true,
         true},
        {"the only paragraph", levels({1}), Delete, "P1", true, true},
        {"a delete that lets the build place the element it stopped at", levels({1, 3, 2}), Delete,
         "P2", false, true},
        {"a delete before the element the build stops at", levels({1, 2, 1, 3, 2}), Delete, "P2",
         true, true},
        {"a delete right before the element the build stops at", levels({1, 2, 1, 3, 2}), Delete,
         "P4", false, true},
        {"a delete that moves the next paragraph up", levels({1, 3, 2, 2}), Delete, "P2", false,
         true},
        {"a delete that lets the build place the element it stopped at, below another",
         levels({1, 2, 4, 3, 2}), Delete, "P2", false, true},
        {"a sub-paragraph in a plain outline", levels({1, 2, 1}), AddBelow, "P1", true, true},
        {"a sub-paragraph of the last paragraph", levels({1, 2}), AddBelow, "P2", true, true},
        {"a sub-paragraph that takes the deeper one after it", levels({1, 3}), AddBelow, "P1",
         false, true},
        {"a paragraph after a subtree", levels({1, 2, 2, 1}), AddAfter, "P1", true, true},
        {"a paragraph after the last one", levels({1, 2}), AddAfter, "P1", true, true},
        {"a first paragraph of the root", levels({1, 2}), AddBelow, "P0", true, true},
        {"a first paragraph of the root that takes the deeper ones after it", levels({2, 2}),
         AddBelow, "P0", false, true},
        {"a first paragraph of an empty body", levels({}), AddBelow, "P0", true, true},
        {"a paragraph placed after the element the build stops at", levels({1, 3, 2}), AddAfter,
         "P1", false, false},
        {"a level with blanks and a leading zero", raw({{"1", "a"}, {" 2 ", "b"}, {"02", "c"}}),
         Delete, "P2", true, true},
        {"a level the build cannot read after the change",
         raw({{"1", "a"}, {"2", "b"}, {"x", "c"}}), Delete, "P2", true, false},
        {"an element without text the build fails on after the change",
         raw({{"1", "a"}, {"2", "b"}, {"1", "c"}, {"1", nullptr}}), Delete, "P2", false, false},
    };
    std::vector<ModelAsBuiltAudit> audits;
    SetModelAsBuiltAudit([&](const ModelAsBuiltAudit& a) { audits.push_back(a); });
    for (const Case& c : cases) {
        ASSERT_TRUE(test::LoadSpecDocument(c.body)) << c.what;
        xml::Node run = test::FirstBodyParagraph();
        try {
            oRootParagraph->AddChildren(run);
        } catch (const std::exception&) {
            // What was built stays, as after a load that stopped.
        }
        audits.clear();
        if (c.edit == Delete)
            removeNoted(QLatin1String(c.id));
        else
            addNoted(QLatin1String(c.id), c.edit == AddBelow);
        fnModelReadsAsBuiltAfterEdit(test::FirstBodyParagraph());
        ASSERT_EQ(audits.size(), 1u) << c.what;
        const ModelAsBuiltAudit& a = audits.front();
        EXPECT_EQ(a.whole, c.asBuilt) << c.what;
        EXPECT_EQ(a.answer, a.whole) << c.what;
        EXPECT_TRUE(a.sameKnown) << c.what;
        EXPECT_EQ(a.aroundChange, c.around) << c.what;
    }
    SetModelAsBuiltAudit(nullptr);
}

// What is known holds from one edit to the next only while nothing else
// changed the model: a second edit after a change of the children, or after a
// build that stopped with an error, is checked by the whole walk.
TEST_F(ParagraphModelTest, WhatIsKnownGoesWithAnyOtherChange) {
    std::vector<ModelAsBuiltAudit> audits;
    SetModelAsBuiltAudit([&](const ModelAsBuiltAudit& a) { audits.push_back(a); });
    build(test::LevelsOnly({1, 2, 2, 1, 2}));
    removeNoted(QStringLiteral("P2"));
    fnModelReadsAsBuiltAfterEdit(test::FirstBodyParagraph());
    removeNoted(QStringLiteral("P5"));
    fnModelReadsAsBuiltAfterEdit(test::FirstBodyParagraph());
    ASSERT_EQ(audits.size(), 2u);
    EXPECT_TRUE(audits[0].aroundChange && audits[0].answer);
    EXPECT_TRUE(audits[1].aroundChange && audits[1].answer) << "one yes carries to the next edit";

    // The children reordered between two edits: the next check walks the whole.
    Paragraph& p1 = p(QStringLiteral("P1"));
    p1.RemoveChild(QStringLiteral("P3"));
    p1.AddChild(QStringLiteral("P3"));
    audits.clear();
    addNoted(QStringLiteral("P4"), false);
    fnModelReadsAsBuiltAfterEdit(test::FirstBodyParagraph());
    ASSERT_EQ(audits.size(), 1u);
    EXPECT_FALSE(audits[0].aroundChange);

    // A build that fails on an element leaves nothing known: the model it
    // leaves does not read as built, however far from that element the edit.
    const QString stopped = test::SpecDocumentText(
        test::LevelsOnly({1, 2, 2, 1}),
        QStringLiteral("<Paragraph ID=\"P9\" Level=\"1\" Selected=\"1\"></Paragraph>"));
    ASSERT_TRUE(test::LoadSpecDocument(stopped));
    xml::Node run = test::FirstBodyParagraph();
    EXPECT_ANY_THROW(oRootParagraph->AddChildren(run));
    audits.clear();
    removeNoted(QStringLiteral("P2"));
    fnModelReadsAsBuiltAfterEdit(test::FirstBodyParagraph());
    ASSERT_EQ(audits.size(), 1u);
    EXPECT_FALSE(audits[0].aroundChange);
    EXPECT_FALSE(audits[0].answer);
    EXPECT_EQ(audits[0].answer, audits[0].whole);

    // An edit that was not noted is never read around.
    build(test::LevelsOnly({1, 2, 2}));
    ASSERT_TRUE(fnModelReadsAsBuilt(test::FirstBodyParagraph()));
    oRootParagraph->Remove(QStringLiteral("P3"));
    audits.clear();
    fnModelReadsAsBuiltAfterEdit(test::FirstBodyParagraph());
    ASSERT_EQ(audits.size(), 1u);
    EXPECT_FALSE(audits[0].aroundChange);
    SetModelAsBuiltAudit(nullptr);
}

TEST_F(ParagraphModelTest, ResettingTheModuleStateEmptiesTheMap) {
    build(test::LevelsOnly({1, 2}));
    ASSERT_EQ(colParagraphs().Count(), 3);
    ResetModuleState();
    EXPECT_EQ(colParagraphs().Count(), 0);
}

} // namespace
