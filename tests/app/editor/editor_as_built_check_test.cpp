// Random outlines opened in the editor and random adds and deletes through
// its commands: after each, the check that the model reads as a reload would
// build it, read around the change, answers as the walk over the whole body.
#include "EditorFixture.h"
#include "RandomPick.h"

#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "platform/controls/RichTextBox.h"

#include <QTest>
#include <random>

namespace korvel::test {
namespace {

// Levels that skip down and climb anywhere, so that builds stop at elements
// they cannot place; Levels written with blanks, a leading zero or a sign, a
// few the build cannot read; paragraphs not in ("0") and out by the
// questions ("2").
QByteArray randomBody(Random& random, int count) {
    QByteArray body;
    int level = 1;
    for (int i = 1; i <= count; ++i) {
        QString text = QString::number(level);
        switch (pick(random, 12)) {
        case 0:
            text = QStringLiteral(" %1 ").arg(level);
            break;
        case 1:
            text = QStringLiteral("0%1").arg(level);
            break;
        case 2:
            text = QStringLiteral("+%1").arg(level);
            break;
        default:
            break;
        }
        if (chance(random, 2)) text = chance(random, 50) ? QString() : QStringLiteral("x");
        const int mark = pick(random, 10);
        const char* selected = mark == 0 ? "0" : mark == 1 ? "2" : "1";
        body += QStringLiteral("<Paragraph ID=\"P%1\" Level=\"%2\" Selected=\"%3\">"
                               "<Text>Item %1</Text></Paragraph>\n")
                    .arg(i)
                    .arg(text, QLatin1String(selected))
                    .toUtf8();
        switch (pick(random, 6)) {
        case 0:
        case 1:
            level = std::min(level + 1, 9);
            break;
        case 2:
            level = std::min(level + 2 + pick(random, 2), 9);
            break;
        case 3:
            level = 1 + pick(random, level);
            break;
        default:
            break;
        }
    }
    return body;
}

class EditorAsBuiltCheckTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        SetModelAsBuiltAudit([this](const ModelAsBuiltAudit& a) { audits.push_back(a); });
    }
    void TearDown() override {
        SetModelAsBuiltAudit(nullptr);
        EditorTest::TearDown();
    }

    void commit(const QString& text) {
        editor->txBox()->setText(text);
        QTest::keyClick(editor->txBox(), Qt::Key_Return);
        QApplication::processEvents();
    }

    // One add or delete on a random row, as the engineer gives it; the
    // header row stands for the root, where an add puts a first paragraph.
    QString step(Random& random, int counter) {
        const int row = pick(random, grid().Rows());
        grid().setRow(row);
        grid().setCol(2);
        const QString id = QStringLiteral("P%1").arg(grid().RowData(row));
        switch (pick(random, 3)) {
        case 0:
            editor->AddParagraph_Click();
            if (editor->txBox()->isVisible()) commit(QStringLiteral("Added %1").arg(counter));
            return QStringLiteral("add after %1").arg(id);
        case 1:
            editor->InsertSubParagraph_Click();
            if (editor->txBox()->isVisible()) commit(QStringLiteral("Inserted %1").arg(counter));
            return QStringLiteral("insert under %1").arg(id);
        default:
            answers = {vbYes};
            editor->DeleteParagraph_Click();
            QApplication::processEvents();
            return QStringLiteral("delete %1").arg(id);
        }
    }

    std::vector<ModelAsBuiltAudit> audits;
};

TEST_F(EditorAsBuiltCheckTest, EveryAddAndDeleteIsCheckedAsTheWholeWalkChecks) {
    int around = 0;
    int aroundNo = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        Random random(seed);
        openXml(randomBody(random, 15 + pick(random, 40)));
        QStringList trail;
        for (int i = 0; i < 40 && grid().Rows() > 0; ++i) {
            audits.clear();
            try {
                trail << step(random, i);
            } catch (const std::exception& e) {
                trail << QStringLiteral("raised %1").arg(QString::fromUtf8(e.what()));
            }
            for (const ModelAsBuiltAudit& a : audits) {
                const std::string where =
                    QStringLiteral("seed %1: %2")
                        .arg(seed)
                        .arg(trail.mid(std::max(0, int(trail.size()) - 6)).join(u" / "))
                        .toStdString();
                ASSERT_EQ(a.answer, a.whole) << where;
                ASSERT_TRUE(a.sameKnown) << where;
                around += a.aroundChange;
                aroundNo += a.aroundChange && !a.answer;
            }
        }
    }
    // The walks must reach the read around the change, both answers of it.
    EXPECT_GT(around, 100);
    EXPECT_GT(aroundNo, 5);
}

} // namespace
} // namespace korvel::test
