/*
 * Checks DocumentAncestors, which lists the IDs of the paragraphs above a given one, nearest
 * first, by walking back through the loaded document. Each case builds a body from small
 * element-building lambdas, loads it through the program-folder fixture and compares the result
 * joined with spaces. The second test covers an element that lacks an ID partway through the walk.
 */
#include "app/core/Inclusion.h"
#include "app/core/ModuleState.h"

#include "DocumentBuilder.h"
#include "ProgramFolderFixture.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace korvel;

namespace {

class AncestorsTest : public test::ProgramFolderTest {};

// The walks back read Level as the toggle does: its leading digits, none
// giving 0, and an element without Level or ID on the way ends them empty.
TEST_F(AncestorsTest, AncestorsFollowTheLevelsOfTheElementsBefore) {
    struct Case {
        const char* what;
        QString body;
        QString id;
        QString ancestors;
    };
    // Builds one Paragraph element with ID "P<n>", the given extra attributes, Selected="1" and a
    // text child. The level lambda adds just a Level attribute.
    const auto p = [](int n, const QString& attributes) {
        return QStringLiteral(
                   "<Paragraph ID=\"P%1\" %2 Selected=\"1\"><Text>t</Text></Paragraph>\n")
            .arg(n)
            .arg(attributes);
    };
    const auto level = [&](int n, const char* value) {
        return p(n, QStringLiteral("Level=\"%1\"").arg(QLatin1String(value)));
    };
    // In the first case P5 has level 4. The nearest lower level is P4 at 2, and after it the next
    // one lower than 2 is P1 at 1, which gives "P4 P1". In the second case P5 has level 2, so P4
    // at 1 is found first, then P2 at 0. No Level can read below 0, so P1 is never added. In the
    // digits case the levels read as 2, 12, 3 and 13, so P4 gives P3 and then P1.
    const std::vector<Case> cases{
        {"nearest lower levels back to the start",
         level(1, "1") + level(2, "2") + level(3, "3") + level(4, "2") + level(5, "4"), "P5",
         "P4 P1"},
        {"a level-0 element holds every later paragraph",
         level(1, "1") + level(2, "0") + level(3, "2") + level(4, "1") + level(5, "2"), "P5",
         "P4 P2"},
        {"a Level without digits counts as 0",
         level(1, "1") + level(2, "A") + level(3, "1") + level(4, "3"), "P4", "P3 P2"},
        {"digits are read up to the first other character",
         level(1, "2") + level(2, "12") + level(3, "3b") + level(4, "13"), "P4", "P3 P1"},
        {"deeper elements just before it are passed over",
         level(1, "1") + level(2, "2") + level(3, "3") + level(4, "2"), "P4", "P1"},
        {"other nodes between the elements are passed over",
         level(1, "1") + QStringLiteral("<!-- a note -->\n") + level(2, "2"), "P2", "P1"},
        {"an element without Level on the way", level(1, "1") + p(2, QString()) + level(3, "2"),
         "P3", ""},
        {"a Level in another namespace is not the Level",
         level(1, "1") + p(2, QStringLiteral("xmlns:x=\"urn:x\" x:Level=\"0\" Level=\"2\"")) +
             level(3, "3"),
         "P3", "P2 P1"},
        {"the first paragraph", level(1, "1") + level(2, "2"), "P1", ""},
        {"an unknown ID", level(1, "1"), "P9", ""},
    };
    // SCOPED_TRACE names the failing case. Each case loads a fresh document, so nothing carries
    // over between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(test::LoadSpecDocument(test::SpecDocumentText({}, c.body)));
        EXPECT_EQ(DocumentAncestors(c.id).join(QLatin1Char(' ')), c.ancestors);
    }
}

TEST_F(AncestorsTest, AnElementWithoutIDOnTheWayEndsTheWalkEmpty) {
    const QString body = QStringLiteral(
        "<Paragraph ID=\"P1\" Level=\"1\" Selected=\"1\"><Text>t</Text></Paragraph>\n"
        "<Paragraph Level=\"1\" Selected=\"1\"><Text>t</Text></Paragraph>\n"
        "<Paragraph ID=\"P3\" Level=\"2\" Selected=\"1\"><Text>t</Text></Paragraph>\n"
        "<Paragraph ID=\"P4\" Level=\"3\" Selected=\"1\"><Text>t</Text></Paragraph>\n");
    ASSERT_TRUE(test::LoadSpecDocument(test::SpecDocumentText({}, body)));
    // From P4 at level 3 the walk finds P3 at level 2, then meets the element without an ID and
    // gives back nothing at all instead of going on to P1.
    EXPECT_EQ(DocumentAncestors(QStringLiteral("P4")), QStringList{});
}

} // namespace
