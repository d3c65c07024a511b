/*
 * Checks that three editor dialogs still lay out well at the default font and at 10, 12 and 16
 * points: each text fits its control, the pieces stay inside the dialog and apart, and the format
 * name sits on its caption's baseline. The fixture gives every test a small document with a header
 * and footer. useFont sets the application font before each dialog is created, so the dialog is
 * built at that size. loaded records every form so that TearDown can unload and delete it, and
 * TearDown then puts the original font back. The helpers bring widget and frame-title rectangles
 * into dialog coordinates, and lowestInk finds the bottom dark row of a grabbed picture.
 */
#include "EditorFixture.h"

#include "app/editor/FormatsDialog.h"
#include "app/editor/frmAbout.h"
#include "app/editor/frmHeaderFooter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionGroupBox>
#include <vector>

namespace korvel::test {
namespace {

// One thing a dialog shows: its name in messages and its place in the
// dialog's own coordinates.
struct Piece {
    QString name;
    QRect place;
};

// Keeps the widget's size and moves its top-left corner into the dialog's frame. For example, a
// widget at (10, 5) inside a frame that sits at (20, 30) gives (30, 35).
QRect inDialog(const QWidget* w, const QWidget* dialog) {
    return QRect(w->mapTo(dialog, QPoint(0, 0)), w->size());
}

// Where a frame draws its title, in the dialog's coordinates.
QRect titleOf(const QGroupBox* box, const QWidget* dialog) {
    // Fills the style option from the box's own text, alignment and state, so the style works out
    // the label rectangle for this box rather than for a default one.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = box->alignment();
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // subControlRect answers in the box's own coordinates, so the result is moved by the box's
    // offset within the dialog.
    return label.translated(box->mapTo(dialog, QPoint(0, 0)));
}

// The three dialogs at a system font of the given size (0: the default).
class DialogFontLayoutTest : public EditorTest {
protected:
    // frmHeaderFooter lists the document's header and footer texts, so the document is replaced
    // before each test. A parse failure stops the test here.
    void SetUp() override {
        EditorTest::SetUp();
        xmlDoc = xml::Document::New();
        ASSERT_TRUE(xmlDoc.loadXML(
            "<KorvelDocument><DocumentProperties><Header>SECTION 16721 - FIRE ALARM "
            "SYSTEMS</Header><Footer>16721</Footer></DocumentProperties><DocumentBody/>"
            "</KorvelDocument>"));
    }
    void TearDown() override {
        // QPointer entries turn null when a form has already been deleted, and those are skipped
        // rather than unloaded twice.
        for (Form* f : m_loaded)
            if (f) {
                f->Unload();
                delete f;
            }
        // Puts the captured font back, so a later test does not start at 16 points.
        QApplication::setFont(m_normal);
        EditorTest::TearDown();
    }
    // 0 keeps the normal font unchanged. Any other value changes only the point size, so 16 keeps
    // the family and weight of m_normal.
    void useFont(int points) {
        QFont font = m_normal;
        if (points) font.setPointSize(points);
        QApplication::setFont(font);
    }
    // Records the form before loading it, so TearDown cleans it up even when Load fails. EXPECT
    // rather than ASSERT lets the other dialogs still be checked.
    template <class T> T* loaded(T* form) {
        m_loaded.emplace_back(form);
        EXPECT_TRUE(form->Load());
        return form;
    }

    // Measures with the label's own font, which follows the application font. The width must hold
    // the whole text on one line, and the height must hold one line.
    static void expectLabelFits(const QLabel* l) {
        const QFontMetrics fm = l->fontMetrics();
        EXPECT_GE(l->contentsRect().width(), fm.horizontalAdvance(l->text()))
            << l->objectName().toStdString() << " cuts " << l->text().toStdString();
        EXPECT_GE(l->contentsRect().height(), fm.height()) << l->objectName().toStdString();
    }
    // A button smaller than its size hint in either direction counts as clipping its caption.
    static void expectButtonFits(const QPushButton* b) {
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
        EXPECT_GE(b->height(), b->sizeHint().height()) << b->objectName().toStdString();
    }
    // Every list entry must fit the edit field, not just the one shown, because any of them can be
    // chosen. The helper needs an editable combo: if there is no line edit, the ASSERT returns
    // from this helper only and the test goes on.
    static void expectComboFits(const QComboBox* c) {
        const QLineEdit* edit = c->lineEdit();
        ASSERT_NE(edit, nullptr);
        const QFontMetrics fm = edit->fontMetrics();
        for (int i = 0; i < c->count(); ++i)
            EXPECT_GE(edit->width(), fm.horizontalAdvance(c->itemText(i)))
                << c->objectName().toStdString();
        EXPECT_GE(edit->height(), fm.height()) << c->objectName().toStdString();
    }
    // dialog->rect() starts at (0, 0), which matches the coordinates inDialog gives. Each pair is
    // tested once (j > i), so six pieces make fifteen overlap checks.
    static void expectApartAndInside(const std::vector<Piece>& pieces, const QWidget* dialog) {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_TRUE(dialog->rect().contains(pieces[i].place))
                << pieces[i].name.toStdString() << " leaves the dialog";
            for (std::size_t j = i + 1; j < pieces.size(); ++j)
                EXPECT_FALSE(pieces[i].place.intersects(pieces[j].place))
                    << pieces[i].name.toStdString() << " overlaps " << pieces[j].name.toStdString();
        }
    }

    // Captured when the fixture is built, before any useFont call, so it is the font to return to.
    const QFont m_normal = QApplication::font();
    // 0 stands for the unchanged default. The other entries are point sizes.
    static constexpr int kFonts[] = {0, 10, 12, 16};

private:
    // Guarded pointers, so a form deleted during a test reads as null in TearDown.
    std::vector<QPointer<Form>> m_loaded;
};

// The lowest row of dark pixels inside a rectangle of the picture: for texts
// without descenders, their baseline.
int lowestInk(const QImage& image, const QRect& logical) {
    // The rectangle is in the widgets' pixels; a grab at a higher device pixel
    // ratio has more of its own across it.
    const qreal ratio = image.devicePixelRatio();
    // Scales each edge by the ratio. At ratio 2, the rectangle (10, 20) sized 30×8 becomes (20,
    // 40) sized 60×16.
    const QRect within(QPoint(qRound(logical.left() * ratio), qRound(logical.top() * ratio)),
                       QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
    // Scans from the bottom row upward and returns the first row holding a pixel with gray below
    // 128. It returns -1 when the rectangle has no dark pixel at all.
    for (int y = within.bottom(); y >= within.top(); --y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) return y;
    return -1;
}

TEST_F(DialogFontLayoutTest, EveryTextFitsItsControlAndNothingOverlapsAtAnyFont) {
    // Each pass builds fresh dialogs at the new size. The earlier ones stay loaded until TearDown.
    for (int points : kFonts) {
        SCOPED_TRACE(points);
        useFont(points);

        auto* formats = loaded(new FormatsDialog());
        for (const QLabel* l : {formats->Label1(), formats->Label2(), formats->lblCurrentFormat()})
            expectLabelFits(l);
        for (const QPushButton* b : {formats->OKButton(), formats->CancelButton()})
            expectButtonFits(b);
        std::vector<Piece> pieces;
        for (const QWidget* w : std::initializer_list<const QWidget*>{
                 formats->Label1(), formats->Label2(), formats->lblCurrentFormat(),
                 formats->formatsList(), formats->OKButton(), formats->CancelButton()})
            pieces.push_back({w->objectName(), inDialog(w, formats)});
        expectApartAndInside(pieces, formats);

        auto* headerFooter = loaded(new frmHeaderFooter());
        for (const QComboBox* c : {headerFooter->cmbHeader(), headerFooter->cmbFooter()})
            expectComboFits(c);
        pieces.clear();
        // Frame titles are pieces of their own, so a combo or button drawn over a title counts as
        // an overlap.
        for (const QGroupBox* frame : {headerFooter->frmHeader(), headerFooter->frmFooter()})
            pieces.push_back({frame->objectName() + " title", titleOf(frame, headerFooter)});
        for (const QWidget* w : std::initializer_list<const QWidget*>{
                 headerFooter->cmbHeader(), headerFooter->cmbFooter(), headerFooter->cmdCancel(),
                 headerFooter->cmdOK()})
            pieces.push_back({w->objectName(), inDialog(w, headerFooter)});
        expectApartAndInside(pieces, headerFooter);
        // Each box stands in its own frame; the frames stand apart.
        const QRect header = inDialog(headerFooter->frmHeader(), headerFooter);
        const QRect footer = inDialog(headerFooter->frmFooter(), headerFooter);
        EXPECT_TRUE(header.contains(inDialog(headerFooter->cmbHeader(), headerFooter)));
        EXPECT_TRUE(footer.contains(inDialog(headerFooter->cmbFooter(), headerFooter)));
        EXPECT_FALSE(header.intersects(footer));
        expectApartAndInside({{"frmFooter", footer},
                              {"cmdCancel", inDialog(headerFooter->cmdCancel(), headerFooter)}},
                             headerFooter);

        auto* about = loaded(new frmAbout());
        for (const QLabel* l : {about->lblTitle(), about->lblVersion()})
            expectLabelFits(l);
        for (const QPushButton* b : {about->cmdOK(), about->cmdSysInfo()})
            expectButtonFits(b);
        pieces.clear();
        for (const QWidget* w : std::initializer_list<const QWidget*>{
                 about->cmdOK(), about->cmdSysInfo(), about->lblTitle(), about->lblVersion()})
            pieces.push_back({w->objectName(), inDialog(w, about)});
        expectApartAndInside(pieces, about);
        // The background picture still covers the whole window.
        EXPECT_TRUE(inDialog(about->Image1(), about).contains(about->rect()));
        // The picture must be at least as large as the central area in both directions, as well as
        // covering the window's rectangle.
        EXPECT_GE(about->Image1()->pixmap().width(), about->centralWidget()->width());
        EXPECT_GE(about->Image1()->pixmap().height(), about->centralWidget()->height());
    }
}

// "Current format is:" and the format's name read as one line.
TEST_F(DialogFontLayoutTest, TheFormatNameSharesItsCaptionsBaseline) {
    for (int points : kFonts) {
        SCOPED_TRACE(points);
        useFont(points);
        // Every pass uses a fresh dialog at the font just set.
        auto* formats = loaded(new FormatsDialog());
        // The caption's own text as the name, so that the glyphs' shapes
        // cannot tell the lowest rows of ink apart, only where they are drawn.
        formats->lblCurrentFormat()->setText(formats->Label2()->text());
        // grab renders the widget into a pixmap. The label rectangles are scaled inside lowestInk
        // to match its device pixel ratio.
        const QImage image = formats->grab().toImage();
        const int caption = lowestInk(image, inDialog(formats->Label2(), formats));
        const int name = lowestInk(image, inDialog(formats->lblCurrentFormat(), formats));
        // Without this check, two labels that drew nothing would both give -1 and pass.
        ASSERT_GE(caption, 0);
        EXPECT_EQ(name, caption);
    }
}

} // namespace
} // namespace korvel::test
