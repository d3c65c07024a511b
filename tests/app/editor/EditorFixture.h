#pragma once

#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/core/XmlLoading.h"
#include "app/editor/FormatsDialog.h"
#include "app/editor/frmMain.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/forms/FormRegistry.h"

#include "ProgramFolderFixture.h"
#include "SpecificationDoctype.h"

#include <QApplication>
#include <QListWidget>
#include <QPoint>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace korvel::test {

// The editor loaded on a document of the program folder, with the master
// formats of the locale read.
class EditorTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        Twips::SetDpiOverride(96);
        sDefaultFileName = QStringLiteral("untitled.kv3Doc");
        sDocExtension = QStringLiteral("kv3Doc");
        sLocalePath = path(QStringLiteral("Locales/USA"));
        oMasterFormats = std::make_shared<KorvelMasterFormats>();
        ASSERT_TRUE(oMasterFormats->InitializeFormats());
        FormRegistry::Register(QStringLiteral("frmMain"), [] { return new frmMain(); });
    }
    void TearDown() override {
        FormRegistry::Reset();
        Twips::SetDpiOverride(0);
        ProgramFolderTest::TearDown();
    }

    // Loads a document into the editor as the start window does.
    frmMain* open(const QString& file) {
        EXPECT_TRUE(fnLoadXMLDocument(file));
        sDocumentFilePath.clear();
        editor = FormRegistry::Load<frmMain>(QStringLiteral("frmMain"));
        editor->resize(1200, 800);
        editor->show();
        editor->LoadMainForm();
        QApplication::processEvents();
        return editor;
    }
    frmMain* openSample() { return open(path(QStringLiteral("Locales/USA/KV200.xml"))); }
    // Chooses a format in Select Format and presses OK, as the engineer does.
    // The dialog must be registered (FormatsDialog).
    void selectFormat(const QString& name) {
        QTimer::singleShot(0, [name] {
            auto* dialog = FormRegistry::Find<FormatsDialog>(QStringLiteral("FormatsDialog"));
            if (!dialog) return;
            const auto items = dialog->formatsList()->findItems(name, Qt::MatchExactly);
            if (!items.isEmpty()) dialog->formatsList()->setCurrentItem(items.front());
            dialog->OKButton()->click();
        });
        editor->mnuSelectFormat_Click();
        QApplication::processEvents();
    }
    frmMain* openXml(const QByteArray& body) {
        const QString file = path(QStringLiteral("doc.kv3Doc"));
        WriteFile(file, "<?xml version=\"1.0\"?>\n" + SpecificationDoctype() +
                            "\n<KorvelDocument><DocumentProperties><Name>Test</Name>"
                            "</DocumentProperties><DocumentBody>" +
                            body + "</DocumentBody></KorvelDocument>");
        return open(file);
    }

    FlexGrid& grid() { return *editor->fgFlexGrid(); }
    // The centre of a cell, in the grid's viewport pixels.
    QPoint cellPoint(int row, int col) {
        grid().setRow(row);
        grid().setCol(col);
        return QPoint(Twips::ToPixelsX(grid().CellLeft() + grid().CellWidth() / 2),
                      Twips::ToPixelsY(grid().CellTop() + grid().CellHeight() / 2)) -
               grid().viewport()->pos();
    }
    void clickCell(int row, int col, Qt::MouseButton button = Qt::LeftButton) {
        const QPoint at = cellPoint(row, col);
        QTest::mouseClick(grid().viewport(), button, {}, at);
        QApplication::processEvents();
    }
    // The grid row of a paragraph number; -1 when it has none.
    int rowOf(long number) {
        for (int r = 0; r < grid().Rows(); ++r)
            if (grid().RowData(r) == number) return r;
        return -1;
    }

    frmMain* editor = nullptr;
};

} // namespace korvel::test
