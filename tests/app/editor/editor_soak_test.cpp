// A seeded random walk through the editor's own commands on generated
// documents, checking after every step that the document, the paragraph model,
// the tree and the grid still tell the same story.
#include "DrawnTree.h"
#include "EditorFixture.h"
#include "RandomPick.h"

#include "app/core/Numbering.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "app/editor/FormatsDialog.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"
#include "platform/dialogs/FileDialog.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <random>

namespace korvel::test {
namespace {

// One generated paragraph: level and Selected.
struct Generated {
    int level;
    const char* selected;
};

// Levels that never skip deeper than one step, the kind a panel template has.
std::vector<Generated> outline(Random& random, int count, int maxLevel) {
    std::vector<Generated> result;
    int level = 1;
    for (int i = 0; i < count; ++i) {
        result.push_back({level, "1"});
        const int step = pick(random, 4);
        if (step == 0 && level < maxLevel)
            ++level;
        else if (step == 1 && level > 1)
            level = 1 + pick(random, level);
    }
    return result;
}

// Subtrees excluded by the questions ("2"), some with sub-paragraphs that are
// still marked included below them, and some not included ("0").
std::vector<Generated> withExclusions(Random& random, std::vector<Generated> paragraphs,
                                      bool includedBelowExcluded) {
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (!chance(random, 20)) continue;
        const char* mark = chance(random, 60) ? "2" : "0";
        paragraphs[i].selected = mark;
        for (std::size_t j = i + 1;
             j < paragraphs.size() && paragraphs[j].level > paragraphs[i].level; ++j)
            paragraphs[j].selected = includedBelowExcluded && chance(random, 40) ? "1" : mark;
    }
    return paragraphs;
}

// Runs in which a paragraph excluded by the questions holds an included
// sub-paragraph with included sub-paragraphs of its own: those are shown,
// their parent is not, so their tree nodes sit under an earlier paragraph's.
std::vector<Generated> shownBelowHidden(Random& random) {
    std::vector<Generated> result;
    for (int block = 0; block < 6; ++block) {
        const int top = 1 + pick(random, 2);
        result.push_back({top, "1"});
        if (chance(random, 50)) result.push_back({top + 1, "1"});
        result.push_back({top, "2"});
        result.push_back({top + 1, chance(random, 80) ? "1" : "2"});
        for (int i = pick(random, 3); i >= 0; --i)
            result.push_back({top + 2, chance(random, 80) ? "1" : "0"});
    }
    return result;
}

// A part followed by a part out by the questions whose included
// sub-paragraphs hold shown ones: those are placed under the first part's
// last node, and a delete of that part must leave them shown.
std::vector<Generated> hiddenAfterPart(Random& random) {
    std::vector<Generated> result;
    for (int block = 0; block < 5; ++block) {
        result.push_back({1, chance(random, 80) ? "1" : "0"});
        for (int i = pick(random, 3); i > 0; --i)
            result.push_back({2, "1"});
        result.push_back({1, "2"});
        result.push_back({2, chance(random, 70) ? "1" : "2"});
        for (int i = pick(random, 3); i >= 0; --i) {
            result.push_back({3, chance(random, 85) ? "1" : "0"});
            if (chance(random, 40)) result.push_back({4, "1"});
        }
    }
    return result;
}

struct Generator {
    const char* name;
    std::function<std::vector<Generated>(Random&)> make;
};

const std::vector<Generator>& generators() {
    static const std::vector<Generator> table{
        {"flat", [](Random& r) { return outline(r, 12, 1); }},
        {"deep", [](Random& r) { return outline(r, 30, 9); }},
        {"question-excluded",
         [](Random& r) { return withExclusions(r, outline(r, 30, 4), false); }},
        {"included-below-excluded",
         [](Random& r) { return withExclusions(r, outline(r, 30, 5), true); }},
        {"shown-below-hidden", shownBelowHidden},
        {"hidden-after-part", hiddenAfterPart},
    };
    return table;
}

QByteArray documentBody(const std::vector<Generated>& paragraphs) {
    QByteArray body;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        const auto& p = paragraphs[i];
        // Some texts hold bracketed choices, some a character XML must escape,
        // some a tab or a line feed.
        QString text = i % 3 == 0 ? QStringLiteral("Item %1 with [one] [two] & more").arg(i + 1)
                                  : QStringLiteral("Item %1").arg(i + 1);
        if (i % 5 == 1) text += QStringLiteral("\tafter a tab");
        if (i % 7 == 2) text += QStringLiteral("\nsecond line");
        body += QStringLiteral("<Paragraph ID=\"P%1\" Level=\"%2\" Selected=\"%3\"><Text>%4</Text>"
                               "<Help>help %1</Help></Paragraph>\n")
                    .arg(i + 1)
                    .arg(p.level)
                    .arg(QLatin1String(p.selected), text.toHtmlEscaped())
                    .toUtf8();
    }
    return body;
}

QString childText(const xml::Node& element, const char* name) {
    const xml::Node child = element.selectSingleNode(QString::fromLatin1(name));
    return child.isNull() ? QStringLiteral("<none>") : child.text();
}

// A document as text that compares equal exactly when the content does.
QString describe(const xml::Document& doc) {
    QStringList lines;
    for (const xml::Node& p :
         doc.documentElement().selectNodes(QStringLiteral("DocumentBody/Paragraph"))) {
        QStringList attributes;
        // Paragraphs past the end of the build have no Edited yet.
        for (const char* name : {"ID", "Level", "Selected", "Edited"})
            attributes << p.getAttribute(QString::fromLatin1(name)).value_or(QStringLiteral("-"));
        lines << attributes.join(u' ') + QStringLiteral(" | ") + childText(p, "Text") +
                     QStringLiteral(" | ") + childText(p, "Help");
    }
    lines << doc.documentElement().selectSingleNode(QStringLiteral("DocumentProperties")).xml();
    return lines.join(u'\n');
}

class EditorSoakTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        FormRegistry::Register(QStringLiteral("FormatsDialog"), [] { return new FormatsDialog(); });
        oMasterFormats->GetStyleFormatListByName(formats);
        SetFileDialogResponder(
            [this](const FileDialogCall&) -> std::optional<QString> { return savedFile; });
        // Every check after an add or a delete answers as the whole walk,
        // whatever the steps between did to what it knew.
        SetModelAsBuiltAudit([this](const ModelAsBuiltAudit& a) {
            if (a.answer != a.whole || !a.sameKnown) ++checksApart;
        });
    }
    void TearDown() override {
        SetModelAsBuiltAudit(nullptr);
        ClearFileDialogResponder();
        EditorTest::TearDown();
    }

    // The paragraph elements of the document, in order.
    std::vector<xml::Node> body() const {
        std::vector<xml::Node> elements;
        for (const xml::Node& p :
             xmlDoc.documentElement().selectNodes(QStringLiteral("DocumentBody/Paragraph")))
            elements.push_back(p);
        return elements;
    }
    static QString idOf(const xml::Node& element) {
        return element.attributeText(QStringLiteral("ID"));
    }
    // The editor's rule: shown unless it or its parent is excluded by the questions.
    static bool shown(const Paragraph& p) {
        const QString two = QStringLiteral("2");
        return p.Selected() < two && p.Parent()->Selected() < two;
    }

    // How a load reads the flat list: a deeper paragraph is a child of the one
    // before it; a shallower one climbs from the parent of the run it ends to
    // the nearest open paragraph one level above its own, and when the climb
    // reaches the root without one, the build stops there.
    struct Reading {
        std::vector<std::pair<xml::Node, QString>> built;
    };
    static Reading read(const std::vector<xml::Node>& elements) {
        Reading reading;
        std::vector<std::pair<long, QString>> open{{0, QStringLiteral("P0")}};
        long previousLevel = -1;
        for (const xml::Node& element : elements) {
            const long level = element.attributeText(QStringLiteral("Level")).toLong();
            if (previousLevel >= 0 && level > previousLevel) {
                open.push_back({previousLevel, idOf(reading.built.back().first)});
            } else if (previousLevel >= 0 && level < previousLevel) {
                std::size_t at = open.size() >= 2 ? open.size() - 2 : 0;
                while (open[at].first != level - 1 && at > 0)
                    --at;
                if (open[at].first != level - 1) break;
                open.resize(at + 1);
            }
            reading.built.push_back({element, open.back().second});
            previousLevel = level;
        }
        return reading;
    }

    // Every check, with the step that led here in the failure message.
    void check(const QString& step) {
        SCOPED_TRACE(step.toStdString());
        const auto elements = body();

        // IDs are unique and the ID index finds each element.
        QSet<QString> ids;
        for (const xml::Node& element : elements) {
            const QString id = idOf(element);
            ASSERT_FALSE(ids.contains(id)) << "duplicate ID " << id.toStdString();
            ids.insert(id);
            ASSERT_TRUE(xmlDoc.nodeFromID(id) == element) << "nodeFromID of " << id.toStdString();
        }

        // The model holds what a fresh load builds: the paragraphs up to the
        // one whose climb finds no open paragraph one level above it, each
        // with the parent the build gives and its children in document order.
        const Reading reading = read(elements);
        ASSERT_EQ(colParagraphs().Count(), static_cast<long>(reading.built.size()) + 1)
            << "the model holds paragraphs a fresh load does not";
        std::map<QString, std::vector<QString>> expected;
        for (const auto& [element, parentID] : reading.built) {
            const QString id = idOf(element);
            ASSERT_TRUE(colParagraphs().Exists(id))
                << id.toStdString() << " missing from the model";
            const auto& p = *colParagraphs().Item(id);
            ASSERT_EQ(p.Selected(), element.attributeText(QStringLiteral("Selected")))
                << id.toStdString();
            // The model keeps a tab as a full stop.
            ASSERT_EQ(p.Text(), childText(element, "Text").replace(u'\t', u'.'))
                << id.toStdString();
            ASSERT_EQ(p.parentID(), parentID) << id.toStdString();
            expected[parentID].push_back(id);
        }
        for (const QString& id : colParagraphs().Keys())
            ASSERT_EQ(colParagraphs().Item(id)->Children().Keys(), expected[id])
                << id.toStdString();

        // Grid rows and tree nodes are the shown paragraphs, rows in document
        // order; numbers and texts are those of a fresh count.
        std::vector<long> rows;
        for (int r = 1; r < grid().Rows(); ++r)
            rows.push_back(grid().RowData(r));
        std::vector<long> shownNumbers;
        QSet<QString> shownIds{QStringLiteral("P0")};
        for (const auto& [element, parentID] : reading.built) {
            const auto& p = *colParagraphs().Item(idOf(element));
            if (!shown(p)) continue;
            shownNumbers.push_back(p.Number());
            shownIds.insert(p.ID());
        }
        ASSERT_EQ(rows, shownNumbers) << "grid rows";
        QSet<QString> nodes;
        for (int i = 1; i <= editor->tvTreeView()->Nodes().Count(); ++i)
            nodes.insert(editor->tvTreeView()->Nodes().Item(i)->Key());
        ASSERT_EQ(nodes, shownIds) << "tree nodes";
        checkPlacements();

        for (int r = 1; r < grid().Rows(); ++r) {
            const auto& p = *colParagraphs().Item(QStringLiteral("P%1").arg(grid().RowData(r)));
            long place = 1;
            const auto siblings = p.Parent()->Children().Keys();
            for (const QString& sibling : siblings) {
                if (sibling == p.ID()) break;
                if (colParagraphs().Item(sibling)->Selected() != QLatin1String("2")) ++place;
            }
            if (p.Selected() != QLatin1String("2")) {
                ASSERT_EQ(fnGetParagraphIndex(p), place) << p.ID().toStdString();
            }
            const QString label = fnGetParagraphNumber(p);
            ASSERT_EQ(editor->tvTreeView()->Nodes().Item(p.ID())->Tag(), label)
                << p.ID().toStdString();
            ASSERT_EQ(grid().TextMatrix(r, 1).trimmed(), label.trimmed()) << p.ID().toStdString();
            ASSERT_EQ(grid().TextMatrix(r, 2), p.Text()) << p.ID().toStdString();
        }
    }

    // Each node sits where a load puts it: a load places the shown
    // paragraphs in document order, each beside the node before it on the
    // same level, under it when deeper, and beside its ancestor as many steps
    // up as the levels differ when higher.
    void checkPlacements() {
        TreeNodes& nodes = editor->tvTreeView()->Nodes();
        TreeNodePtr before = nodes.Item(QStringLiteral("P0"));
        long beforeLevel = 0;
        for (int r = 1; r < grid().Rows(); ++r) {
            const auto& p = *colParagraphs().Item(QStringLiteral("P%1").arg(grid().RowData(r)));
            const long level = p.Level().toLong();
            TreeNodePtr parent;
            if (level == beforeLevel) {
                parent = before->Parent();
            } else if (level > beforeLevel) {
                parent = before;
            } else {
                TreeNodePtr reached = before;
                for (long i = 0; i < beforeLevel - level && reached->Parent(); ++i)
                    reached = reached->Parent();
                parent = reached->Parent();
            }
            const TreeNodePtr node = nodes.Item(p.ID());
            ASSERT_TRUE(node->Parent() == parent)
                << p.ID().toStdString() << " under "
                << (node->Parent() ? node->Parent()->Key().toStdString() : std::string("-"))
                << ", a load puts it under "
                << (parent ? parent->Key().toStdString() : std::string("-"));
            before = node;
            beforeLevel = level;
        }
    }

    // A shown paragraph's row, chosen by the walk; 0 is the header row.
    int anyRow(Random& random) { return pick(random, grid().Rows()); }

    void selectRow(int row) {
        grid().setRow(row);
        grid().setCol(2);
    }
    void commit(const QString& text) {
        editor->txBox()->setText(text);
        QTest::keyClick(editor->txBox(), Qt::Key_Return);
        QApplication::processEvents();
    }

    // A click on the node's picture, as the engineer toggles inclusion.
    bool clickPicture(const QString& id) {
        TreeNodePtr node = editor->tvTreeView()->Nodes().Item(id);
        node->EnsureVisible();
        QApplication::processEvents();
        QTreeView* tree = editor->tvTreeView()->Widget();
        for (const korvel::testing::DrawnRow& row :
             korvel::testing::DrawnRows(*editor->tvTreeView())) {
            if (row.node != node) continue;
            const QRect rect = tree->visualRect(row.index);
            const QPoint centre = tree->viewport()->mapTo(editor->tvTreeView(), rect.center());
            const double y = Twips::FromPixelsY(centre.y());
            const double right = Twips::FromPixelsX(centre.x()) + 3000;
            for (double x = 0; x < right; x += Twips::PerPixelX()) {
                if (editor->tvTreeView()->HitTest(x, y) != node) continue;
                editor->sngTreeMouseX = x;
                editor->sngTreeMouseY = y;
                emit editor->tvTreeView()->MouseUp(1, 0, x + 20, y);
                QApplication::processEvents();
                return true;
            }
        }
        return false;
    }

    void save() {
        ASSERT_TRUE(editor->mnuFileSave_Click());
        xml::Document saved = NewValidatingDocument();
        ASSERT_TRUE(saved.load(savedFile)) << saved.parseError().reason.toStdString();
        ASSERT_EQ(describe(saved), describe(xmlDoc)) << "the saved file is not the document";
    }

    // One step of the walk; gives what it did, for the failure message.
    QString step(Random& random, int counter) {
        const int row = anyRow(random);
        const QString id = QStringLiteral("P%1").arg(grid().RowData(row));
        switch (pick(random, 10)) {
        case 0:
        case 1: {
            selectRow(row);
            editor->AddParagraph_Click();
            if (editor->txBox()->isVisible()) commit(QStringLiteral("Added %1").arg(counter));
            return QStringLiteral("add after %1").arg(id);
        }
        case 2: {
            selectRow(row);
            editor->InsertSubParagraph_Click();
            if (editor->txBox()->isVisible()) commit(QStringLiteral("Inserted %1").arg(counter));
            return QStringLiteral("insert under %1").arg(id);
        }
        case 3: {
            selectRow(row);
            answers = {vbYes};
            editor->DeleteParagraph_Click();
            QApplication::processEvents();
            return QStringLiteral("delete %1").arg(id);
        }
        case 4:
        case 5: {
            if (row == 0) return QStringLiteral("edit nothing");
            clickCell(row, 2);
            if (editor->txBox()->isVisible())
                commit(chance(random, 20)   ? QStringLiteral("Edited [a] [b] <%1>").arg(counter)
                       : chance(random, 20) ? QStringLiteral("Edited %1\nnext line").arg(counter)
                                            : QStringLiteral("Edited %1").arg(counter));
            return QStringLiteral("edit %1").arg(id);
        }
        case 6:
        case 7: {
            if (row == 0) return QStringLiteral("toggle nothing");
            if (!clickPicture(id)) [&] { FAIL() << "no picture found for " << id.toStdString(); }();
            return QStringLiteral("toggle %1").arg(id);
        }
        case 8: {
            const QString format = formats.at(pick(random, static_cast<int>(formats.size())));
            selectFormat(format);
            return QStringLiteral("select format %1").arg(format);
        }
        default: {
            save();
            if (chance(random, 50)) {
                open(savedFile);
                return QStringLiteral("save and reopen");
            }
            return QStringLiteral("save");
        }
        }
    }

    // One walk: a generated document and steps chosen by the seed. Returns at
    // the first failure; the last steps shown lead to it.
    void walk(const Generator& generator, unsigned seed, int steps) {
        Random random(seed);
        openXml(documentBody(generator.make(random)));
        ASSERT_NO_FATAL_FAILURE(check(QStringLiteral("load")));
        QStringList trail;
        for (int i = 0; i < steps; ++i) {
            try {
                ASSERT_NO_FATAL_FAILURE(trail << step(random, i)) << "step " << i;
            } catch (const std::exception& e) {
                FAIL() << "step " << i << " raised " << e.what() << " after "
                       << trail.join(u" / ").toStdString();
            }
            const QString recent = trail.mid(std::max(0, int(trail.size()) - 8)).join(u" / ");
            ASSERT_EQ(checksApart, 0) << "the check after the edit answered otherwise than the "
                                         "whole walk, step "
                                      << i << ": " << recent.toStdString();
            ASSERT_NO_FATAL_FAILURE(check(recent)) << "step " << i;
        }
    }

    QStringList formats;
    QString savedFile;
    int checksApart = 0;
};

// A few thousand steps in all; KORVEL_SOAK_SEEDS (a comma-separated list)
// walks other seeds by hand.
TEST_F(EditorSoakTest, EveryStepKeepsDocumentModelTreeAndGridInAgreement) {
    std::vector<unsigned> seeds{1, 2};
    if (const QByteArray given = qgetenv("KORVEL_SOAK_SEEDS"); !given.isEmpty()) {
        seeds.clear();
        for (const QByteArray& s : given.split(','))
            seeds.push_back(s.trimmed().toUInt());
    }
    constexpr int kSteps = 250;
    savedFile = path(QStringLiteral("documents/soak.kv3Doc"));
    // Every walk runs, so one run reports each that fails.
    for (const Generator& generator : generators()) {
        for (const unsigned seed : seeds) {
            SCOPED_TRACE(QStringLiteral("generator %1, seed %2")
                             .arg(QLatin1String(generator.name))
                             .arg(seed)
                             .toStdString());
            walk(generator, seed, kSteps);
        }
    }
}

} // namespace
} // namespace korvel::test
