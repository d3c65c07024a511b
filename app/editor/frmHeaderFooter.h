#pragma once

#include "platform/controls/ImageButton.h"
#include "platform/forms/Form.h"

class QComboBox;
class QGroupBox;
class QLabel;

namespace korvel {

class ImageList;

// The header-and-footer dialog: edits the page header and footer texts of the
// open document (DocumentProperties/Header and Footer of xmlDoc) and offers
// the standard section titles with their section numbers.
class frmHeaderFooter : public Form {
    Q_OBJECT
public:
    frmHeaderFooter();

    // Loads the dialog and shows it modally over the editor, as the editor's
    // Header and Footer command does.
    static void ShowDialog();

    QGroupBox* frmHeader = nullptr;
    QComboBox* cmbHeader = nullptr;
    QGroupBox* frmFooter = nullptr;
    QComboBox* cmbFooter = nullptr;
    ImageButton* cmdCancel = nullptr;
    ImageButton* cmdOK = nullptr;
    ImageList* ImageList1 = nullptr;

    // The position in ImageList1 of the picture a button shows.
    int PictureShown(const QLabel* button) const;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Places every control: at the design's place and size, grown to its text
    // at the current font, and the dialog grown to hold them.
    void layOut();
    void cmbHeader_Change();
    void showPictures(int ok, int cancel);

    QWidget* m_background = nullptr;
};

} // namespace korvel
