/*
 * Test fixture for the guide window, built on the editor fixture: it points the image folder into
 * the program folder and registers the guide window so ShowWizard can create it by name. Helpers
 * write a specification document from paragraph XML and open it, move the guide to a named step,
 * and click buttons and option check boxes with real mouse events. Each helper that clicks pumps
 * the event queue afterwards, so handlers have run before the test reads any state. The remaining
 * helpers read one paragraph's text from the XML document, the grid, the paragraph collection and
 * the tree, so a test can check that all four agree.
 */
#pragma once

#include "app/core/FormHelpers.h"
#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "app/core/Startup.h"
#include "app/core/XmlLoading.h"
#include "app/editor/frmMain.h"
#include "app/wizard/frmWiz.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"
#include "platform/forms/FormRegistry.h"
#include "platform/settings/Settings.h"

#include "ProgramFolderFixture.h"
#include "SpecificationDoctype.h"
#include "app/editor/EditorFixture.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

namespace korvel::test {

// The editor loaded on a specification document, with the guide window
// registered so that the editor and ShowWizard reach it as in the program.
class WizardTest : public EditorTest {
protected:
    // The editor setup runs first, and the images path is then taken under the same program folder
    // that path() resolves.
    void SetUp() override {
        EditorTest::SetUp();
        sImagesPath = path(QStringLiteral("Locales/USA/Images"));
        // Registering by name lets ShowWizard build the guide through the registry, the same way
        // the editor builds its own window.
        FormRegistry::Register(QStringLiteral("frmWiz"), [] { return new frmWiz(); });
    }

    // Stores the value exactly as given. tips() reads it back with "absent" as the default, so a
    // test can tell a setting that was never written from any written value.
    void setTips(const char* value) {
        SaveSetting(SettingsAppName(), QStringLiteral("Options"),
                    QStringLiteral("Show Tips at Startup"), QString::fromLatin1(value));
    }
    QString tips() {
        return GetSetting(SettingsAppName(), QStringLiteral("Options"),
                          QStringLiteral("Show Tips at Startup"), QStringLiteral("absent"));
    }

    // A specification with the given properties and body paragraphs, as
    // <Paragraph> elements.
    frmMain* openXml(const QByteArray& body, const QByteArray& properties = kProperties) {
        // Every call writes the same file name, so a second openXml in one test replaces the first
        // document on disk.
        const QString file = path(QStringLiteral("doc.kv3Doc"));
        // The body and properties are pasted in unescaped, so they must already be well-formed XML
        // content.
        WriteFile(file, "<?xml version=\"1.0\"?>\n" + SpecificationDoctype() +
                            "\n<KorvelDocument><DocumentProperties>" + properties +
                            "</DocumentProperties><DocumentBody>" + body +
                            "</DocumentBody></KorvelDocument>");
        // Uses the editor fixture's loader and returns the editor window it opened.
        return open(file);
    }
    // Builds one level-1 paragraph, for example para(2, "Pick [p] [q].") gives ID "P2" with that
    // text. The tests pass "0" for an excluded paragraph and "2" for a question-hidden one.
    static QByteArray para(int n, const char* text, const char* selected = "1") {
        return QByteArray("<Paragraph ID=\"P") + QByteArray::number(n) +
               "\" Level=\"1\" Selected=\"" + selected + "\"><Text>" + text + "</Text></Paragraph>";
    }
    // Name, header, footer and project name are filled in, and every other project field is an
    // empty element.
    static inline const QByteArray kProperties =
        "<Name>Test</Name><Header>SECTION 16750 - NURSE CALL SYSTEM</Header>"
        "<Footer>99</Footer><ProjectName>Harbour Clinic</ProjectName><ProjectDate/>"
        "<ProjectNumber/><ProjectAddress1/><ProjectAddress2/><ProjectCity/><ProjectZip/>"
        "<ProjectState/><ProjectCountry/><ProjectEngineer/><ProjectContact/><ProjectPhone/>"
        "<ProjectEmail/>";

    // The guide at a step, as the other windows show it.
    frmWiz* guideAt(const char* step) {
        // The step global is set before ShowWizard so the guide opens on that step. Events are
        // then processed before frmWiz::Loaded is read.
        sWizardStep = QString::fromLatin1(step);
        ShowWizard();
        QApplication::processEvents();
        return frmWiz::Loaded();
    }

    static void click(QPushButton* button) {
        // A real mouse event, so a disabled button ignores the click just as it would for a user.
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Ticks or unticks an option by a click on its check box.
    void tick(frmWiz* guide, int index) {
        QListWidget* list = guide->lstOption();
        QListWidgetItem* item = list->item(index);
        ASSERT_NE(item, nullptr);
        // Scrolling first keeps visualItemRect inside the viewport; an item scrolled out of view
        // would give a rectangle the click cannot reach.
        list->scrollToItem(item);
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(item);
        // The style places the check indicator only when this feature is set, so the rectangle is
        // the box itself and not the item text.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box =
            list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        const Qt::CheckState before = item->checkState();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
        QApplication::processEvents();
        // Being an ASSERT inside a void helper, a failure here returns from tick only, and the
        // calling test goes on.
        ASSERT_NE(item->checkState(), before) << "the click missed the check box";
    }
    QStringList options(frmWiz* guide) {
        QStringList out;
        for (int i = 0; i < guide->lstOption()->count(); ++i)
            out << guide->lstOption()->item(i)->text();
        return out;
    }

    // The paragraph text everywhere the editor keeps it; all four must agree.
    QString xmlText(const QString& id) {
        return xmlDoc.nodeFromID(id).selectSingleNode(QStringLiteral("Text")).text();
    }
    // Row 0 is skipped. Each later row's RowData is matched against the number after the ID's
    // first character ("P12" gives 12), and column 2 holds the text.
    QString gridText(const QString& id) {
        FlexGrid& grid = *editor->fgFlexGrid();
        for (int r = 1; r < grid.Rows(); ++r)
            if (grid.RowData(r) == id.mid(1).toLong()) return grid.TextMatrix(r, 2);
        // A distinct value, so a deleted paragraph fails a text comparison instead of matching an
        // empty paragraph.
        return QStringLiteral("<no row>");
    }
    void expectTextEverywhere(const QString& id, const QString& text) {
        // EXPECT rather than ASSERT, so every store that disagrees is reported in one run.
        EXPECT_EQ(xmlText(id), text);
        EXPECT_EQ(gridText(id), text);
        EXPECT_EQ(colParagraphs().Item(id)->Text(), text);
        const TreeNodePtr node = editor->tvTreeView()->Nodes().Item(id);
        // The tree node shows its tag, two spaces, then the shortened text, so the expected label
        // is rebuilt the same way.
        EXPECT_EQ(node->Text(), node->Tag() + QStringLiteral("  ") + frmMain::ShortText(text));
    }
};

} // namespace korvel::test
