// The Bracket Wizard's walk over a long outline shaped like the templates:
// every Next, Back and tick is checked against a plain model of the walk that
// reads the body from its first element on each search, so a search that
// starts at the cursor must find exactly what a walk from the top finds.
#include "WizardFixture.h"

#include "app/wizard/BracketGroup.h"
#include "platform/controls/RichTextBox.h"

#include <QLabel>
#include <QPushButton>
#include <optional>
#include <random>

namespace korvel::test {
namespace {

QString idOf(const xml::Node& e) {
    return e.getAttribute(QStringLiteral("ID")).value_or(QString());
}
bool isIncluded(const xml::Node& e) {
    return e.getAttribute(QStringLiteral("Selected")).value_or(QString()) == QLatin1String("1");
}
QString childText(const xml::Node& e, const char* name) {
    const xml::Node c = e.selectSingleNode(QString::fromLatin1(name));
    return c.isNull() ? QString() : c.text();
}
xml::Node body() {
    return xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentBody"));
}
// The body element with that ID, found by reading every element from the top.
xml::Node scanFor(const QString& id) {
    for (const xml::Node& e : body().childNodes())
        if (idOf(e) == id) return e;
    return {};
}

// The cursor and what a search shows, as the walk from the top computes them.
struct Cursor {
    QString id;
    long start = 1;
    long back = 1;
    bool stay = false;
    QString owner; // the paragraph the two positions were last found in
};
struct Shown {
    QString id; // empty: the search reached the end (or the beginning)
    BracketGroup group;
    QString text;
    QString help;
};

class WalkModel {
public:
    explicit WalkModel(std::function<bool(const QString&)> hasRow) : m_hasRow(std::move(hasRow)) {}

    Shown next(Cursor& c) const {
        const xml::Node paragraphs = body();
        if (c.start == 0) c.start = c.back = 1;
        if (!c.id.isEmpty() && scanFor(c.id).isNull()) {
            c.id.clear();
            c.stay = false;
        }
        if (!c.id.isEmpty() && c.id != c.owner) {
            c.start = c.back = 1;
            c.owner = c.id;
        }
        if (!c.id.isEmpty() && c.start < 2 && !c.stay) {
            c.start = c.back = 1;
            if (const xml::Node n = scanFor(c.id).nextSibling(); !n.isNull()) c.id = idOf(n);
            c.owner = c.id;
        }
        c.stay = false;
        bool started = c.id.isEmpty();
        bool first = true;
        for (const xml::Node& e : paragraphs.childNodes()) {
            if (!started) {
                if (idOf(e) != c.id) continue;
                started = true;
            }
            const long from = first ? c.start : 1;
            first = false;
            if (isIncluded(e)) {
                const QString text = childText(e, "Text");
                const BracketGroup g = BracketGroup::Forward(text, from);
                if (g.found()) {
                    Shown s{idOf(e), g, text, childText(e, "Help")};
                    if (m_hasRow(s.id)) {
                        c.id = s.id;
                        c.start = g.last > 0 ? (text.indexOf(u'[', g.last) >= 0 ? g.last + 1 : 1)
                                             : g.resumeAfter();
                        c.back = g.first;
                        c.owner = c.id;
                    }
                    return s;
                }
            }
            c.start = 1;
        }
        c.id.clear();
        c.start = c.back = 1;
        return {};
    }

    Shown previous(Cursor& c) const {
        const xml::Node paragraphs = body();
        if (c.back == 0) c.back = 1;
        const xml::Node firstElement = paragraphs.firstChild();
        xml::Node e = c.id.isEmpty() ? xml::Node() : scanFor(c.id);
        bool fromEnd = true;
        if (e.isNull()) {
            e = paragraphs.lastChild();
        } else if (c.id != c.owner) {
            // Positions found in another paragraph: this one is searched whole.
        } else if (c.back >= 2) {
            fromEnd = false;
        } else if (e != firstElement) {
            e = e.previousSibling();
        } else {
            e = paragraphs.lastChild();
        }
        for (; !e.isNull(); e = e.previousSibling(), fromEnd = true) {
            c.id = idOf(e);
            if (isIncluded(e)) {
                const QString text = childText(e, "Text");
                if (fromEnd) c.back = static_cast<long>(text.size()) + 1;
                const BracketGroup g = BracketGroup::Backward(text, c.back);
                if (g.found()) {
                    c.back = g.first;
                    c.start = g.resumeAfter();
                    c.owner = c.id;
                    return {c.id, g, text, childText(e, "Help")};
                }
            }
            if (e == firstElement) break;
        }
        c.id.clear();
        c.start = 1;
        return {};
    }

private:
    std::function<bool(const QString&)> m_hasRow;
};

// Texts of every kind the walk must read alike: adjacent and spaced groups,
// two groups apart, a bracket inside an option, a group that begins the text
// or ends it, a "[" without "]", NONE, and plain text.
const char* const kTexts[] = {
    "Plain text shall be installed as shown",
    "Provide [two] [four] [six] spare zones per loop.",
    "Use [A] [B]  [C] [D] cable.",
    "Colour [red][grey] and finish [matt] [gloss] here",
    "Provide [a [b] c] here.",
    "[Start][Begin] at the front",
    "Provide [spare capacity.",
    "x[a] [b] end",
    "The panel shall include [NONE] [a remote annunciator] and a printer.",
    "Finish: [red] [grey]",
};

QByteArray shapedBody(int n, unsigned seed) {
    std::mt19937 random(seed);
    const auto roll = [&random](int k) { return static_cast<int>(random() % unsigned(k)); };
    QByteArray out;
    int level = 1;
    for (int i = 1; i <= n; ++i) {
        level = i == 1 || roll(12) == 0 ? 1 : 2 + roll(std::min(level + 1, 5) - 1);
        const int r = roll(100);
        const char* selected = level == 1 ? "1" : r < 9 ? "0" : r < 15 ? "2" : "1";
        // The last paragraph holds a group, so that Next shows it again; the
        // first one a group at its start (Back wraps from it) or none (Back
        // stops there), by the seed.
        const int firstKind = seed % 2 ? 5 : 0;
        const int kind = i == 1 ? firstKind : i == n ? 9 : roll(3) == 0 ? 0 : 1 + roll(9);
        out += "<Paragraph ID=\"P" + QByteArray::number(i) + "\" Level=\"" +
               QByteArray::number(level) + "\" Selected=\"" + selected + "\"><Text>" +
               QByteArray(kTexts[kind]) + " " + QByteArray::number(i) + "</Text>" +
               (roll(8) == 0 ? "<Help>Help of P" + QByteArray::number(i) + "</Help>" : "") +
               "</Paragraph>";
    }
    return out;
}

class BracketWalkTest : public WizardTest {
protected:
    QStringList nodePictures() {
        QStringList out;
        TreeNodes& nodes = editor->tvTreeView()->Nodes();
        for (int i = 1; i <= nodes.Count(); ++i) {
            const TreeNodePtr node = nodes.Item(i);
            out << node->Key() + QLatin1Char('|') + QString::number(node->Image()) +
                       QLatin1Char('|') + QString::number(node->BackColor(), 16) +
                       QLatin1Char('|') + QString::number(node->ForeColor(), 16) +
                       (node->Bold() ? "|bold" : "");
        }
        return out;
    }
    bool hasRow(const QString& id) { return rowOf(id.mid(1).toLong()) >= 0; }

    // What the wizard shows and where the cursor stands must be what the
    // model computed; the tree's pictures what a full refresh gives.
    void expectShown(frmWiz* guide, const Shown& want, const Cursor& cursor, const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(sBracketParagraphID, cursor.id);
        EXPECT_EQ(lBracketStart, cursor.start);
        EXPECT_EQ(lBracketStartBack, cursor.back);
        EXPECT_EQ(bStayOnParagraph, cursor.stay);
        EXPECT_EQ(options(guide), want.group.options);
        EXPECT_EQ(guide->lblOptionNone()->isHidden(), !want.group.hasNone());
        if (!want.id.isEmpty() && hasRow(want.id)) {
            const long length = want.group.last > 0 ? want.group.last - want.group.first + 1 : 1;
            EXPECT_EQ(guide->txbox()->Tag(), want.id);
            EXPECT_EQ(guide->txbox()->Text(), want.text);
            EXPECT_EQ(guide->txbox()->SelText(), want.text.mid(want.group.first - 1, length));
            EXPECT_EQ(grid().Row(), rowOf(want.id.mid(1).toLong()));
            EXPECT_EQ(grid().Col(), 2);
            ASSERT_TRUE(editor->tvTreeView()->SelectedItem());
            EXPECT_EQ(editor->tvTreeView()->SelectedItem()->Key(), want.id);
            EXPECT_TRUE(editor->tvTreeView()->SelectedItem()->Bold());
            if (!want.help.isEmpty()) {
                EXPECT_EQ(guide->lblstepinfo()->Text(), want.help);
            }
        }
        const QStringList pictures = nodePictures();
        editor->RefreshTreeNodeCheckBoxes();
        EXPECT_EQ(pictures, nodePictures());
    }
};

TEST_F(BracketWalkTest, NextBackAndTicksFindWhatAWalkFromTheTopFinds) {
    constexpr unsigned kParagraphs = 160;
    for (const unsigned seed : {7u, 24u}) {
        SCOPED_TRACE(seed);
        openXml(shapedBody(kParagraphs, seed));
        frmWiz* guide = guideAt("N4");
        ASSERT_NE(guide, nullptr);
        const WalkModel model([this](const QString& id) { return hasRow(id); });
        Cursor cursor;
        std::mt19937 random(seed);
        for (int step = 0; step < 220; ++step) {
            const int what = static_cast<int>(random() % 10);
            if (what < 2 && guide->lstOption()->count() > 0) {
                // A tick writes through the editor: the texts agree everywhere
                // and the pictures are a full refresh's.
                tick(guide, static_cast<int>(random() % unsigned(guide->lstOption()->count())));
                const QString id = guide->txbox()->Tag();
                expectTextEverywhere(id, guide->txbox()->Text());
                const QStringList pictures = nodePictures();
                editor->RefreshTreeNodeCheckBoxes();
                EXPECT_EQ(pictures, nodePictures()) << "after a tick at step " << step;
                continue;
            }
            if (what == 2) {
                // The editor's tree puts the cursor on a paragraph, as a
                // double-click does: near either end of the body, so that the
                // walk reaches the end and wraps, or anywhere.
                const unsigned near = random() % 5u;
                const unsigned at = random() % 3u == 0   ? 1 + near
                                    : random() % 2u == 0 ? kParagraphs - near
                                                         : 1 + random() % kParagraphs;
                sBracketParagraphID = QStringLiteral("P") + QString::number(at);
                lBracketStart = 1;
                bStayOnParagraph = true;
            }
            cursor.id = sBracketParagraphID;
            cursor.start = lBracketStart;
            cursor.back = lBracketStartBack;
            cursor.stay = bStayOnParagraph;
            const bool forward = what != 9 && what != 8;
            // A search that reached an end leaves its button disabled.
            if (!(forward ? guide->cmdNext() : guide->cmdBack())->isEnabled()) continue;
            const Shown want = forward ? model.next(cursor) : model.previous(cursor);
            click(forward ? guide->cmdNext() : guide->cmdBack());
            ASSERT_EQ(sWizardStep, QStringLiteral("N4"));
            expectShown(guide, want, cursor,
                        QStringLiteral("%1 at step %2")
                            .arg(forward ? "Next" : "Back")
                            .arg(step)
                            .toUtf8()
                            .constData());
            EXPECT_EQ((forward ? guide->cmdNext() : guide->cmdBack())->isEnabled(),
                      !want.id.isEmpty());
            if (HasFailure()) return;
        }
        FormRegistry::Reset();
        FormRegistry::Register(QStringLiteral("frmMain"), [] { return new frmMain(); });
        FormRegistry::Register(QStringLiteral("frmWiz"), [] { return new frmWiz(); });
    }
}

} // namespace
} // namespace korvel::test
