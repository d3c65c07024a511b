#include "ControlsTestSupport.h"
#include "platform/common/Twips.h"
#include "platform/controls/KeyCodes.h"
#include "platform/controls/RichTextBox.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using korvel::RichTextBox;

namespace {

// A window holding the box and a second control to move the focus to.
struct BoxWindow {
    QWidget window;
    RichTextBox* box = new RichTextBox(&window);
    QLineEdit* other = new QLineEdit(&window);
    BoxWindow() {
        box->setGeometry(0, 0, 200, 100);
        other->setGeometry(0, 120, 100, 20);
        window.resize(220, 150);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
    }
};

} // namespace

TEST(ControlsRichTextBox, SelectionCountsFromZeroAndSelTextReplacesIt) {
    RichTextBox box;
    box.setText("Provide a [fire] alarm");
    EXPECT_EQ(box.SelStart(), 0);
    box.setSelStart(10);
    box.setSelLength(6);
    EXPECT_EQ(box.SelText(), "[fire]");
    box.setSelText("smoke");
    EXPECT_EQ(box.Text(), "Provide a smoke alarm");
    EXPECT_EQ(box.SelStart(), 15);
    EXPECT_EQ(box.SelLength(), 0);
    // Positions beyond the text stop at its end.
    box.setSelStart(500);
    EXPECT_EQ(box.SelStart(), 21);
    box.setSelStart(0);
    box.setSelLength(500);
    EXPECT_EQ(box.SelLength(), 21);
}

TEST(ControlsRichTextBox, SelColorColoursOnlyTheSelection) {
    RichTextBox box;
    box.setText("one two three");
    box.setSelStart(4);
    box.setSelLength(3);
    box.setSelColor(0x0000FF);
    EXPECT_EQ(box.SelColor(), 0x0000FFu);
    box.setSelStart(0);
    box.setSelLength(3);
    EXPECT_NE(box.SelColor(), 0x0000FFu);
    box.setSelStart(8);
    box.setSelLength(5);
    EXPECT_NE(box.SelColor(), 0x0000FFu);
    EXPECT_EQ(box.Text(), "one two three");
    EXPECT_EQ(korvel::testing::ErrorNumberOf([&] { box.setSelColor(0x02000000); }), 380);
}

TEST(ControlsRichTextBox, TagAndTextRoundTrip) {
    RichTextBox box;
    box.setTag("+P12");
    const QString text = QString("line one\nline\ttwo") + QChar(0x00A0) + "end";
    box.setText(text);
    EXPECT_EQ(box.Tag(), "+P12");
    EXPECT_EQ(box.Text(), text); // tabs and non-breaking spaces come back unchanged
    box.setSelStart(5);
    box.setSelLength(9);
    EXPECT_EQ(box.SelText(), "one\nline\t");
}

// The box shows a carriage return with its line feed, a carriage return alone
// and the line and paragraph separators each as one line break; a text given
// comes back as given until it is edited, so that passing a text through the
// box changes nothing of it.
TEST(ControlsRichTextBox, AGivenTextComesBackAsGivenUntilItIsEdited) {
    RichTextBox box;
    const QString given = QStringLiteral("a\r\nb\rc") + QChar(QChar::LineSeparator) + "d" +
                          QChar(QChar::ParagraphSeparator) + "e";
    box.setText(given);
    EXPECT_EQ(box.Text(), given);
    box.setSelStart(0);
    box.setSelLength(1);
    box.setSelColor(0xFF0000);
    EXPECT_EQ(box.Text(), given) << "a colour is no edit";
    box.setSelStart(0);
    box.setSelLength(1);
    box.setSelText(QStringLiteral("x"));
    EXPECT_EQ(box.Text(), QStringLiteral("x\nb\nc\nd\ne"));
    box.setText(QStringLiteral("plain"));
    box.insertPlainText(QStringLiteral("er"));
    EXPECT_EQ(box.Text(), QStringLiteral("erplain"));
}

TEST(ControlsRichTextBox, LineCountFollowsWordWrapAtTheBoxWidth) {
    RichTextBox box;
    box.setFont(QFont("DejaVu Sans", 10));
    const QFontMetrics metrics(box.font());
    const QString word = "alarm";
    // Ten words fit on one line of a wide box.
    QStringList words;
    for (int i = 0; i < 10; ++i)
        words << word;
    box.setText(words.join(' '));
    box.resize(metrics.horizontalAdvance(words.join(' ')) + 40, 100);
    EXPECT_EQ(box.LineCount(), 1);
    // About three words a line in a narrow box (measured while hidden, too).
    box.resize(metrics.horizontalAdvance("alarm alarm alarm ") + 12, 100);
    const int lines = box.LineCount();
    EXPECT_GE(lines, 3);
    EXPECT_LE(lines, 5);
    // Hard line breaks count, and so does an empty text (one line).
    box.setText("a\nb\n\nc");
    EXPECT_EQ(box.LineCount(), 4);
    box.setText("");
    EXPECT_EQ(box.LineCount(), 1);
    // A word longer than the line breaks rather than overflowing.
    box.setText(QString(200, 'x'));
    EXPECT_GT(box.LineCount(), 1);
}

TEST(ControlsRichTextBox, KeyDownGivesKeyCodesAndCanTakeTheKey) {
    BoxWindow w;
    w.box->setFocus();
    QList<int> codes;
    QObject::connect(w.box, &RichTextBox::KeyDown, [&](int& keyCode, int shift) {
        codes << keyCode * 10 + shift;
        if (keyCode == korvel::KeyCodes::Escape) keyCode = 0;
        if (keyCode == korvel::KeyCodes::Return)
            w.other->setFocus(); // the editor commits and moves the focus
    });
    QTest::keyClick(w.box, Qt::Key_A, Qt::ShiftModifier);
    QTest::keyClick(w.box, Qt::Key_Escape);
    QTest::keyClick(w.box, Qt::Key_Return);
    // The Shift key itself comes first, as its own key.
    EXPECT_EQ(codes, (QList<int>{161, 651, 270, 130}));
    // Typed letters reach the text; Enter that moved the focus adds no line.
    EXPECT_EQ(w.box->Text().toUpper(), "A");
}

TEST(ControlsRichTextBox, GotFocusIsRaisedWhenTheBoxGetsTheFocus) {
    BoxWindow w;
    w.other->setFocus();
    QSignalSpy focus(w.box, &RichTextBox::GotFocus);
    w.box->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(focus.count(), 1);
}

TEST(ControlsRichTextBox, PlaceAndSizeAreTwips) {
    BoxWindow w;
    w.box->setLeft(150);
    w.box->setTop(300);
    w.box->setWidth(1500);
    w.box->setHeight(600);
    EXPECT_EQ(w.box->geometry(), QRect(10, 20, 100, 40));
    EXPECT_DOUBLE_EQ(w.box->Width(), 1500);
    w.box->setBackColor(0x00C0FFFF);
    EXPECT_EQ(w.box->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xC0));
}

TEST(ControlsRichTextBox, NoTextTakesMoreLinesThanMaxLinesAtAnyWidth) {
    // Blanks (runs of them at the start too), non-breaking spaces, breaks,
    // punctuation and long words, down to widths narrower than a letter.
    const QString alphabet = QStringLiteral(" .1aW-,(\n") + QChar(0x00A0);
    std::mt19937 random(7);
    const QFont font("DejaVu Sans", 10);
    for (int i = 0; i < 3000; ++i) {
        QString text(static_cast<int>(random() % 12), QLatin1Char(' '));
        const int length = static_cast<int>(random() % 30);
        for (int k = 0; k < length; ++k)
            text += alphabet[static_cast<int>(random() % alphabet.size())];
        const int width = 1 + static_cast<int>(random() % 80);
        ASSERT_LE(RichTextBox::CountLines(text, font, width), RichTextBox::MaxLines(text))
            << '"' << text.toStdString() << "\" at " << width;
    }
    EXPECT_EQ(RichTextBox::MaxLines(QStringLiteral("   ")), 1);
    EXPECT_EQ(RichTextBox::MaxLines(QStringLiteral("  1.2 ")), 4);
}
