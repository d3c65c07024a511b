/*
 * Checks the header and footer dialog. The tests cover which texts its lists hold, how a standard
 * header fills in its footer number, Update writing and Cancel or close not writing, line breaks
 * flattened, keyboard handling, missing elements inserted in place, and its picture buttons. load
 * replaces the document with the given property elements and loads a new dialog into the guarded
 * pointer. property reads a property's text back, and mouse sends synthetic mouse events to a
 * widget's centre. TearDown unloads and deletes whichever dialog is still alive.
 */
#include "DocumentBuilder.h"
#include "PixelsAround.h"
#include "ProgramFolderFixture.h"

#include "app/core/ModuleState.h"
#include "app/editor/frmHeaderFooter.h"
#include "platform/common/StringTable.h"
#include "platform/controls/ImageList.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

using namespace korvel;

namespace {

const QString k13850 = QStringLiteral("SECTION 13850 - DETECTION and ALARM");
const QString k16721 = QStringLiteral("SECTION 16721 - FIRE ALARM SYSTEMS");

// Lists every entry in order; the tests join them with "|".
QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button = Qt::LeftButton) {
    // The widget's centre, so an 80×24 button is hit at (40, 12).
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    // The held-buttons state is set only on a press. A release reports the button with nothing
    // held, and a move reports no button.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons();
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class HeaderFooterDialogTest : public test::ProgramFolderTest {
protected:
    void load(const QString& properties) {
        xmlDoc = xml::Document::New();
        ASSERT_TRUE(xmlDoc.loadXML("<KorvelDocument><DocumentProperties>" + properties +
                                   "</DocumentProperties><DocumentBody/></KorvelDocument>"));
        dialog = new frmHeaderFooter();
        ASSERT_TRUE(dialog->Load());
    }
    void TearDown() override {
        if (dialog) dialog->Unload();
        // The pointer is null once the dialog is gone, and deleting null does nothing.
        delete dialog.data();
        test::ProgramFolderTest::TearDown();
    }
    QString property(const QString& name) const {
        const auto node = xmlDoc.documentElement().selectSingleNode("DocumentProperties/" + name);
        return node.isNull() ? QStringLiteral("<none>") : node.text();
    }

    QPointer<frmHeaderFooter> dialog;
};

} // namespace

TEST_F(HeaderFooterDialogTest, ListsHoldTheCurrentTextsAndTheStandardOnesThatDiffer) {
    load("<Name>FX</Name><Header>" + k16721 + "</Header><Footer>16721</Footer>");
    EXPECT_EQ(dialog->windowTitle(), "Header/Footer Setup");
    EXPECT_EQ(StringTable::LoadResString(1120), "Update");
    EXPECT_EQ(dialog->cmdOK()->toolTip(), "Update");
    EXPECT_EQ(dialog->cmdCancel()->toolTip(), "Cancel");
    // The current text comes first, followed by the standard texts that differ from it. 16721 is
    // current here, so only 13850 follows.
    EXPECT_EQ(items(dialog->cmbHeader()).join('|'), k16721 + "|" + k13850);
    EXPECT_EQ(dialog->cmbHeader()->currentText(), k16721);
    EXPECT_EQ(items(dialog->cmbFooter()).join('|'), "16721|13850");
    EXPECT_EQ(dialog->cmbFooter()->currentText(), "16721");
    dialog->Unload();

    load("<Header></Header><Footer>99</Footer>");
    // An empty header is still the current text and leads the list, followed by both standard
    // headers in their fixed order.
    EXPECT_EQ(items(dialog->cmbHeader()).join('|'), "|" + k13850 + "|" + k16721);
    EXPECT_EQ(items(dialog->cmbFooter()).join('|'), "99|13850|16721");
}

TEST_F(HeaderFooterDialogTest, AStandardHeaderTypedOrChosenSetsItsFooterNumber) {
    load("<Header></Header><Footer>99</Footer>");
    QLineEdit* edit = dialog->cmbHeader()->lineEdit();
    // Types all but the last character, so the header does not yet match a standard one and the
    // footer keeps 99.
    QTest::keyClicks(edit, k13850.chopped(1));
    EXPECT_EQ(dialog->cmbFooter()->currentText(), "99");
    QTest::keyClicks(edit, k13850.right(1));
    EXPECT_EQ(dialog->cmbFooter()->currentText(), "13850");

    // Other letter case is another text; changing the footer leaves the header.
    edit->clear();
    // The footer is set first, so a later change can only come from the typed header. Lower case
    // does not match, and the 77 stays.
    dialog->cmbFooter()->setEditText("77");
    QTest::keyClicks(edit, k16721.toLower());
    EXPECT_EQ(dialog->cmbFooter()->currentText(), "77");
    dialog->cmbFooter()->setEditText("5");
    EXPECT_EQ(dialog->cmbHeader()->currentText(), k16721.toLower());

    // Choosing the entry from the list.
    dialog->cmbHeader()->setCurrentIndex(2);
    emit dialog->cmbHeader()->activated(2);
    EXPECT_EQ(dialog->cmbFooter()->currentText(), "16721");
}

TEST_F(HeaderFooterDialogTest, UpdateWritesBothTextsCancelAndCloseWriteNothing) {
    load("<Name>FX</Name><Header>Old header</Header><Footer>1</Footer>");
    dialog->cmbHeader()->setEditText("New header");
    dialog->cmbFooter()->setEditText("2");
    // Cancel unloads the dialog and the pointer may turn null, hence the null check before
    // IsLoaded.
    dialog->cmdCancel_Click();
    EXPECT_FALSE(dialog && dialog->IsLoaded());
    EXPECT_EQ(property("Header"), "Old header");

    load("<Name>FX</Name><Header>Old header</Header><Footer>1</Footer>");
    dialog->cmbHeader()->setEditText("New header");
    dialog->close();
    EXPECT_EQ(property("Header"), "Old header");

    load("<Name>FX</Name><Header>Old header</Header><Footer>1</Footer>");
    dialog->cmbHeader()->setEditText("New header");
    dialog->cmbFooter()->setEditText("2");
    // Press then release on the Update picture runs Update, as a click would.
    mouse(dialog->cmdOK(), QEvent::MouseButtonPress);
    mouse(dialog->cmdOK(), QEvent::MouseButtonRelease);
    EXPECT_EQ(property("Header"), "New header");
    EXPECT_EQ(property("Footer"), "2");
    EXPECT_FALSE(dialog && dialog->IsLoaded());
}

// Header and footer are one line: a line break pasted into either box is
// written as a blank.
TEST_F(HeaderFooterDialogTest, UpdateWritesLineBreaksAsBlanks) {
    // "\r\n" gives a single blank, and a trailing "\n" gives a trailing blank. A tab is left as it
    // is.
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {{"SECTION 16721\nFIRE ALARM", "SECTION 16721 FIRE ALARM"},
                 {"A\r\nB", "A B"},
                 {"A\rB\n", "A B "},
                 {"A\vB", "A B"},
                 {"A\tB", "A\tB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        load("<Header>Old</Header><Footer>1</Footer>");
        dialog->cmbHeader()->setEditText(c.typed);
        // The footer gets the same text plus "2", so "A\r\nB" should be written as "A B2".
        dialog->cmbFooter()->setEditText(QString(c.typed) + "2");
        // The box must still hold the break characters, so the replacement is known to happen when
        // writing.
        ASSERT_EQ(dialog->cmbHeader()->currentText(), c.typed);
        dialog->cmdOK_Click();
        EXPECT_EQ(property("Header").toStdString(), c.written);
        EXPECT_EQ(property("Footer").toStdString(), std::string(c.written) + "2");
    }
}

// Enter, also in a list's text, is Update; Escape is Cancel; Space, Enter
// and Return press a focused picture button.
TEST_F(HeaderFooterDialogTest, EnterUpdatesEscapeCancelsAndSpacePressesAFocusedButton) {
    const struct {
        const char* what;
        std::function<void(frmHeaderFooter&)> keys;
        bool written;
    } cases[] = {
        {"Return in the header",
         [](frmHeaderFooter& d) { QTest::keyClick(d.cmbHeader(), Qt::Key_Return); }, true},
        {"Enter in the footer",
         [](frmHeaderFooter& d) { QTest::keyClick(d.cmbFooter(), Qt::Key_Enter); }, true},
        {"Escape", [](frmHeaderFooter& d) { QTest::keyClick(d.cmbHeader(), Qt::Key_Escape); },
         false},
        {"Space on Update", [](frmHeaderFooter& d) { QTest::keyClick(d.cmdOK(), Qt::Key_Space); },
         true},
        {"Space on Cancel",
         [](frmHeaderFooter& d) { QTest::keyClick(d.cmdCancel(), Qt::Key_Space); }, false},
        {"Return on Cancel",
         [](frmHeaderFooter& d) { QTest::keyClick(d.cmdCancel(), Qt::Key_Return); }, false},
        {"Enter on Update", [](frmHeaderFooter& d) { QTest::keyClick(d.cmdOK(), Qt::Key_Enter); },
         true},
    };
    // Each case starts from a new, shown dialog, so its keys reach the focused control.
    for (const auto& c : cases) {
        load("<Name>FX</Name><Header>Old header</Header><Footer>1</Footer>");
        dialog->show();
        dialog->cmbHeader()->setEditText("New header");
        dialog->cmbFooter()->setEditText("2");
        c.keys(*dialog);
        EXPECT_EQ(property("Header"), c.written ? "New header" : "Old header") << c.what;
        EXPECT_FALSE(dialog && dialog->IsLoaded()) << c.what;
        // Deleting through the pointer nulls it, so the next load and TearDown do not delete it
        // again.
        delete dialog.data();
    }
}

TEST_F(HeaderFooterDialogTest, ADocumentWithoutTheElementsGetsThemInTheirPlace) {
    // Neither Header nor Footer exists, so Update must create both between Revision and SpecTitle.
    load("<Name>FX</Name><Revision>2</Revision><SpecTitle>T</SpecTitle>");
    EXPECT_EQ(dialog->cmbHeader()->currentText(), "");
    dialog->cmbHeader()->setEditText(k13850);
    dialog->cmdOK_Click();
    const auto props = xmlDoc.documentElement().selectSingleNode("DocumentProperties");
    QStringList names;
    for (const auto& child : props.childNodes())
        names << child.nodeName();
    EXPECT_EQ(names.join(' '), "Name Revision Header Footer SpecTitle");
    // The footer number comes from the standard header typed above.
    EXPECT_EQ(property("Footer"), "13850");
}

TEST_F(HeaderFooterDialogTest, ImageButtonsShowTheirPicturesForPointerAndMouseButton) {
    load("<Header>H</Header><Footer>F</Footer>");
    ASSERT_EQ(dialog->ImageList1()->Count(), 6);
    const auto pictures = [&] {
        return QStringLiteral("%1/%2")
            .arg(dialog->PictureShown(dialog->cmdOK()))
            .arg(dialog->PictureShown(dialog->cmdCancel()));
    };
    // At rest, OK shows picture 4 and Cancel picture 1. The pointer over a button adds one, a held
    // mouse button adds two, and moving onto another control resets the one left behind unless it
    // is held.
    EXPECT_EQ(pictures(), "4/1");
    mouse(dialog->cmdOK(), QEvent::MouseMove);
    EXPECT_EQ(pictures(), "5/1");
    mouse(dialog->cmdCancel(), QEvent::MouseMove);
    EXPECT_EQ(pictures(), "4/2");
    mouse(dialog->cmdCancel(), QEvent::MouseButtonPress);
    EXPECT_EQ(pictures(), "4/3");
    mouse(dialog->cmdOK(), QEvent::MouseButtonPress);
    EXPECT_EQ(pictures(), "6/3");
    mouse(dialog->centralWidget(), QEvent::MouseMove);
    EXPECT_EQ(pictures(), "4/1");
    // The pictures differ from one another and are the list's own.
    for (int i = 1; i <= 6; ++i)
        for (int j = i + 1; j <= 6; ++j)
            EXPECT_NE(dialog->ImageList1()->Item(i).Pixmap().toImage(),
                      dialog->ImageList1()->Item(j).Pixmap().toImage());
}

TEST_F(HeaderFooterDialogTest, AFocusedPictureButtonDrawsARingAroundItsPicture) {
    load("<Header>H</Header><Footer>F</Footer>");
    dialog->show();
    dialog->activateWindow();
    // The window must be active for keyboard focus and the focus ring to be drawn.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    for (QLabel* button : {dialog->cmdOK(), dialog->cmdCancel()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        dialog->cmbHeader()->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // The unfocused look, grabbed with focus placed on the header box.
        const QImage plain = korvel::testing::GrabAround(*button);
        // Reached by Tab, as focus marks show only once the keyboard moves it.
        for (int tabs = 0; tabs < 5 && !button->hasFocus(); ++tabs)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(button->hasFocus());
        QApplication::processEvents();
        // A clear ring around the picture; the picture stays as drawn.
        const auto focused =
            korvel::testing::CompareAround(plain, korvel::testing::GrabAround(*button));
        // At least half of the band around the picture must change, while the picture itself stays
        // as it was.
        EXPECT_GE(focused.bandChanged, 0.5);
        EXPECT_TRUE(focused.insideSame);
    }
}
