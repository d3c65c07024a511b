#pragma once

#include "app/AppRegistry.h"
#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/core/Startup.h"
#include "app/core/XmlLoading.h"
#include "app/start/frmFirst.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/ImageList.h"
#include "platform/forms/FormRegistry.h"
#include "platform/settings/Settings.h"

#include "ControlsTestSupport.h"
#include "ProgramFolderFixture.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

namespace korvel::test {

// The start window on a copy of the sample program folder, started as the
// program starts it: the locale from the settings, its template in xmlDoc.
class StartWindowTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        Twips::SetDpiOverride(96);
        FormRegistry::Reset();
        RegisterApplicationWindows();
        sVersionText = QStringLiteral("Version ") + VersionText();
        sAppTitle = QStringLiteral("Korvel");
        sFileFilter = QStringLiteral("Korvel Document Files (*.kv3Doc)|*.kv3Doc");
        sDefaultFileName = QStringLiteral("untitled.kv3Doc");
        sDocExtension = QStringLiteral("kv3Doc");
        sLocalesFolder = QStringLiteral("/Locales/");
        // The update check talks to a server; only the activation tests want it.
        bUpdateChecked = true;
    }
    void TearDown() override {
        FormRegistry::Reset();
        Twips::SetDpiOverride(0);
        ProgramFolderTest::TearDown();
    }

    void setOption(const char* key, const QString& value) {
        SaveSetting(QStringLiteral("KorvelV3"), QStringLiteral("Options"), QString::fromLatin1(key),
                    value);
    }
    QString option(const char* key) {
        return GetSetting(QStringLiteral("KorvelV3"), QStringLiteral("Options"),
                          QString::fromLatin1(key));
    }

    // Main's steps up to the start window, for the stored locale.
    frmFirst* start(const QString& locale = QStringLiteral("USA")) {
        if (option("Locale").isEmpty()) setOption("Locale", locale);
        const QString current = fnGetLocale();
        EXPECT_TRUE(fnLoadAppInfo());
        sLocaleSubPath = sLocalesFolder + current;
        sLocaleTemplatePath = fnFindTemplateFile(appPath() + sLocaleSubPath);
        sImagesPath = appPath() + sLocaleSubPath + QStringLiteral("/Images");
        sLocalePath = appPath() + sLocaleSubPath;
        if (!oMasterFormats) {
            oMasterFormats = std::make_shared<KorvelMasterFormats>();
            EXPECT_TRUE(oMasterFormats->InitializeFormats());
        }
        lStartScreen = 1;
        sWizardStep = QStringLiteral("N1");
        sXMLFilePath = sLocaleTemplatePath;
        EXPECT_TRUE(fnLoadXMLDocument(sXMLFilePath));
        form = FormRegistry::Load<frmFirst>(QStringLiteral("frmFirst"));
        EXPECT_NE(form, nullptr);
        form->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        return form;
    }

    FlexGrid& grid() { return *form->fgFlexGrid(); }

    // The first row whose cell holds the text, -1 when none does.
    int rowWithText(int col, const QString& text) {
        for (int r = 0; r < grid().Rows(); ++r)
            if (grid().TextMatrix(r, col) == text) return r;
        return -1;
    }
    int rowWithTextEnding(int col, const QString& text) {
        for (int r = 0; r < grid().Rows(); ++r)
            if (grid().TextMatrix(r, col).endsWith(text)) return r;
        return -1;
    }
    Picture pictureAt(int row, int col) {
        const int oldRow = grid().Row(), oldCol = grid().Col();
        grid().setRow(row);
        grid().setCol(col);
        const Picture p = grid().CellPicture();
        grid().setRow(oldRow);
        grid().setCol(oldCol);
        return p;
    }

    // A point inside a cell, near its left edge, where the pictures of the
    // first column are drawn; the row is scrolled to the top first.
    QPoint cellPoint(int row, int col) {
        grid().setTopRow(row);
        grid().setRow(row);
        grid().setCol(col);
        const QPoint corner =
            grid().viewport()->mapFrom(&grid(), QPoint(Twips::ToPixelsX(grid().CellLeft()),
                                                       Twips::ToPixelsY(grid().CellTop())));
        return corner + QPoint(20, Twips::ToPixelsY(grid().CellHeight()) / 2);
    }
    void clickCell(int row, int col) {
        const QPoint at = cellPoint(row, col);
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, at);
    }
    void pressCell(int row, int col) {
        const QPoint at = cellPoint(row, col);
        QTest::mousePress(grid().viewport(), Qt::LeftButton, {}, at);
    }

    // Chooses an entry of a list as the user does, by clicking it.
    void clickListEntry(QListWidget* list, const QString& text) {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        list->show();
        const QRect r = list->visualItemRect(items.front());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

    static void moveOver(QWidget* widget) {
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }

    // Selects the panel whose title row names it, as a press on its Select cell.
    void selectPanel(const QString& productName) {
        const int row =
            rowWithTextEnding(0, productName + QStringLiteral(" :   ") + commentOf(productName));
        ASSERT_GE(row, 0) << productName.toStdString();
        clickCell(row, 0);
    }
    static QString commentOf(const QString& productName) {
        if (productName == QStringLiteral("KV-200"))
            return QStringLiteral("Addressable fire alarm control panel");
        if (productName == QStringLiteral("KV-400"))
            return QStringLiteral("Networked fire alarm control panel");
        return QStringLiteral("Nurse call master station");
    }

    frmFirst* form = nullptr;
};

// A panel template with the question part given, for the locale USA.
QByteArray PanelTemplate(const QByteArray& body, const QByteArray& questions,
                         const QByteArray& screens, const QByteArray& revision = "2026.1");

} // namespace korvel::test
