#include "StartFixture.h"

#include "app/start/StartPictures.h"

#include <QLabel>
#include <QStyle>

namespace korvel::test {
namespace {

class StartTopBarTest : public StartWindowTest {
protected:
    // Where a label draws its text, in its parent's coordinates.
    static QRect textRect(const QLabel* label) {
        const QFontMetrics metrics(label->font());
        const QSize size(metrics.horizontalAdvance(label->text()), metrics.height());
        return QStyle::alignedRect(Qt::LeftToRight, label->alignment(), size, label->geometry());
    }
    // The arrow at the right end of a list picture.
    static QRect arrowOf(const QWidget* picture) {
        const QRect r = picture->geometry();
        return QRect(r.right() - 16, r.top(), 17, r.height());
    }
    void enlargeFonts(double factor) {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 form->lblName(), form->lblupdate(), form->lbProductLine(), form->lblProductLine(),
                 form->lbLocale(), form->cmbProductLine(), form->cmbLocale()}) {
            QFont font = w->font();
            font.setPointSizeF(font.pointSizeF() * factor);
            w->setFont(font);
        }
    }
};

// Every text of the top bar shows whole, on its own: not cut by its label, not
// under a list's arrow or a button, above the rule; in the narrowest window
// the layout allows, and with a larger system font, which enlarges the twips
// and the fonts alike but not the pictures.
TEST_F(StartTopBarTest, NoTextIsCutOrCoveredInTheNarrowestWindow) {
    const struct {
        double dpi;
        double fontFactor;
    } cases[] = {{96, 1.0}, {144, 1.0}, {144, 1.5}, {192, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dpi << " DPI, font x" << c.fontFactor);
        Twips::SetDpiOverride(c.dpi);
        start();
        enlargeFonts(c.fontFactor);
        form->SetWindowState(vbNormal);
        // The minimum width leaves the edge's margin left of the locale
        // picture; the test screen may be narrower than that minimum.
        form->resize(3000, 800);
        form->LayoutControls();
        form->resize(form->width() - form->cmdLocale()->x() + Twips::ToPixelsX(120), 800);
        QApplication::processEvents();
        form->LayoutControls();
        ASSERT_NEAR(form->cmdLocale()->x(), Twips::ToPixelsX(120), 1);
        form->SetUpdateButtonState(true);

        const std::vector<QWidget*> pictures{form->cmdLocale(), form->cmdProductLine(),
                                             form->cmdEdit(),   form->cmdUpdate(),
                                             form->cmdHelp(),   form->cmdExit()};
        const std::vector<QLabel*> labels{form->lblName(), form->lblupdate(), form->lbProductLine(),
                                          form->lblProductLine(), form->lbLocale()};
        const QRect client = form->centralWidget()->rect();
        for (QLabel* label : labels) {
            const std::string name = label->objectName().toStdString();
            const QRect text = textRect(label);
            EXPECT_TRUE(label->geometry().contains(text)) << name << " cuts its text";
            EXPECT_TRUE(client.contains(text)) << name;
            EXPECT_LT(text.bottom(), form->line1()->y()) << name << " reaches the rule";
            for (QWidget* picture : pictures) {
                const bool own =
                    (label == form->lblProductLine() && picture == form->cmdProductLine()) ||
                    (label == form->lbLocale() && picture == form->cmdLocale());
                if (own) {
                    EXPECT_TRUE(picture->geometry().contains(text))
                        << name << " leaves its picture";
                    EXPECT_FALSE(text.intersects(arrowOf(picture)))
                        << name << " runs under the arrow";
                } else {
                    EXPECT_FALSE(text.intersects(picture->geometry()))
                        << name << " over " << picture->objectName().toStdString();
                }
            }
            for (QLabel* other : labels) {
                if (other == label) continue;
                EXPECT_FALSE(text.intersects(textRect(other))) << name;
            }
        }
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            EXPECT_TRUE(client.contains(pictures[i]->geometry()));
            for (std::size_t j = i + 1; j < pictures.size(); ++j)
                EXPECT_FALSE(pictures[i]->geometry().intersects(pictures[j]->geometry()))
                    << pictures[i]->objectName().toStdString() << " "
                    << pictures[j]->objectName().toStdString();
        }
        // The lists open at their picture's width and show every entry whole.
        for (QListWidget* list : {form->cmbProductLine(), form->cmbLocale()}) {
            const std::string name = list->objectName().toStdString();
            ASSERT_GT(list->count(), 0) << name;
            EXPECT_LE(list->sizeHintForColumn(0) + 2 * list->frameWidth(), list->width()) << name;
            EXPECT_LE(list->count() * list->sizeHintForRow(0) + 2 * list->frameWidth(),
                      list->height())
                << name;
        }
        FormRegistry::Reset();
        RegisterApplicationWindows();
    }
}

// A name too long for the designed picture widens the picture, and the bar
// moves over to make room instead of running into the Open button.
TEST_F(StartTopBarTest, ALongProductLineNameWidensItsPicture) {
    start();
    // Wider than the test screen, so that the bar keeps its one row.
    form->SetWindowState(vbNormal);
    form->resize(3000, 800);
    form->cmbProductLine()->addItem(
        QStringLiteral("Emergency Voice Evacuation and Mass Notification"));
    form->LayoutControls();
    EXPECT_GT(form->cmdProductLine()->width(), StartPictures::ProductLinePicture().PixelWidth());
    const QFontMetrics metrics(form->lblProductLine()->font());
    EXPECT_GE(form->lblProductLine()->width(),
              metrics.horizontalAdvance(form->cmbProductLine()->item(2)->text()));
    EXPECT_LT(form->cmdProductLine()->geometry().right(), form->cmdEdit()->x());
    EXPECT_LE(form->lbProductLine()->geometry().right() + 1, form->cmdProductLine()->x());
    EXPECT_LT(form->cmdLocale()->geometry().right(), form->lbProductLine()->x());
}

} // namespace
} // namespace korvel::test
