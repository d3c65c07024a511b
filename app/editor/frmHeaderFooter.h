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

    QGroupBox* frmHeader() const { return m_frmHeader; }
    QComboBox* cmbHeader() const { return m_cmbHeader; }
    QGroupBox* frmFooter() const { return m_frmFooter; }
    QComboBox* cmbFooter() const { return m_cmbFooter; }
    ImageButton* cmdCancel() const { return m_cmdCancel; }
    ImageButton* cmdOK() const { return m_cmdOK; }
    ImageList* ImageList1() const { return m_ImageList1; }

    // The position in ImageList1 of the picture a button shows.
    int PictureShown(const QLabel* button) const;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* m_frmHeader = nullptr;
    QComboBox* m_cmbHeader = nullptr;
    QGroupBox* m_frmFooter = nullptr;
    QComboBox* m_cmbFooter = nullptr;
    ImageButton* m_cmdCancel = nullptr;
    ImageButton* m_cmdOK = nullptr;
    ImageList* m_ImageList1 = nullptr;

    // Places every control: at the design's place and size, grown to its text
    // at the current font, and the dialog grown to hold them.
    void layOut();
    void cmbHeader_Change();
    void showPictures(int ok, int cancel);

    QWidget* m_background = nullptr;
};

} // namespace korvel
