#pragma once

#include "app/core/WizardScreen.h"
#include "app/wizard/GuideOperations.h"
#include "platform/forms/Form.h"
#include "platform/xml/XmlDocument.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace korvel {

class RichTextBox;
class BracketGroup;

// The guide "What to Do Next": eight steps from the locale's guide file, with
// the project information (N3), the Bracket Wizard (N4) and header and footer
// (N5) as panels of their own, and saving and generating the Word document as
// the last steps. It stays loaded for the run and hides when a step does not
// apply.
class frmWiz : public Form, public WizardScreen, public GuideOperations {
    Q_OBJECT
public:
    frmWiz();

    static frmWiz* Loaded();

    // Loads Navigation.xml of the current locale; without one the window
    // unloads itself.
    Q_INVOKABLE void LoadNavigateDoc();
    void PopulateWizScreen() override;

    xml::Document xmlNavigationDoc;

    // Step buttons and their panels.
    void cmdNextStep_Click();
    void cmdPreviousStep_Click();
    void cmdSaveTemplate_Click();
    void cmdGenerateWord_Click();
    void cmdUpdateHeaderFooter_Click();
    void chkOption_Click();

    // The Bracket Wizard.
    Q_INVOKABLE void cmdNext_Click() override;
    void cmdBack_Click();
    void cmdApply_Click();
    void cmdEdit_Click();
    void cmdDefaultParagraph_Click();
    void cmdDelete_Click();

    // The work behind GuideOperations' DocumentReplaced and RemovingParagraphs.
    static void DocumentReplaced();
    static void RemovingParagraphs(const std::function<void()>& remove);

    // Controls, under their fixed names, which the tests read; the other
    // windows reach the guide only through GuideOperations.
    QLabel* lblStepName() const { return m_lblStepName; }
    RichTextBox* lblstepinfo() const { return m_lblstepinfo; }
    QGroupBox* frmProjectInformation() const { return m_frmProjectInformation; }
    QGroupBox* frmOptions() const { return m_frmOptions; }
    QGroupBox* frmHeader() const { return m_frmHeader; }
    QLabel* lblHeader() const { return m_lblHeader; }
    QComboBox* cmbHeader() const { return m_cmbHeader; }
    QLabel* lblFooter() const { return m_lblFooter; }
    QComboBox* cmbFooter() const { return m_cmbFooter; }
    QPushButton* cmdUpdateHeaderFooter() const { return m_cmdUpdateHeaderFooter; }
    QPushButton* cmdSaveTemplate() const { return m_cmdSaveTemplate; }
    QPushButton* cmdGenerateWord() const { return m_cmdGenerateWord; }
    QFrame* frmNavigation() const { return m_frmNavigation; }
    QCheckBox* chkOption() const { return m_chkOption; }
    QLabel* lblOption() const { return m_lblOption; }
    QPushButton* cmdPreviousStep() const { return m_cmdPreviousStep; }
    QPushButton* cmdNextStep() const { return m_cmdNextStep; }
    QLabel* lblfrmwiz() const { return m_lblfrmwiz; }
    QPushButton* cmdEdit() const { return m_cmdEdit; }
    QPushButton* cmdDefaultParagraph() const { return m_cmdDefaultParagraph; }
    QPushButton* cmdDelete() const { return m_cmdDelete; }
    RichTextBox* txbox() const { return m_txbox; }
    QLabel* lblfrmOptions() const { return m_lblfrmOptions; }
    QLabel* lblOptionNone() const { return m_lblOptionNone; }
    QListWidget* lstOption() const { return m_lstOption; }
    QPushButton* cmdBack() const { return m_cmdBack; }
    QPushButton* cmdNext() const { return m_cmdNext; }
    QPushButton* cmdApply() const { return m_cmdApply; }

    // Project fields in the order of their elements; the second address line
    // has no label, so lblProject()[4] is null.
    static constexpr int kProjectFields = 13;
    const std::array<QLineEdit*, kProjectFields>& txProject() const { return m_txProject; }
    const std::array<QLabel*, kProjectFields>& lblProject() const { return m_lblProject; }

protected:
    void Form_Load() override;
    void Form_Deactivate() override;
    void Form_Unload(int& cancel) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_lblStepName = nullptr;
    QFrame* m_Line2 = nullptr;
    RichTextBox* m_lblstepinfo = nullptr;
    QGroupBox* m_frmProjectInformation = nullptr;
    QGroupBox* m_frmOptions = nullptr;
    QGroupBox* m_frmHeader = nullptr;
    QLabel* m_lblHeader = nullptr;
    QComboBox* m_cmbHeader = nullptr;
    QLabel* m_lblFooter = nullptr;
    QComboBox* m_cmbFooter = nullptr;
    QPushButton* m_cmdUpdateHeaderFooter = nullptr;
    QPushButton* m_cmdSaveTemplate = nullptr;
    QPushButton* m_cmdGenerateWord = nullptr;
    QFrame* m_frmNavigation = nullptr;
    QCheckBox* m_chkOption = nullptr;
    QLabel* m_lblOption = nullptr;
    QPushButton* m_cmdPreviousStep = nullptr;
    QPushButton* m_cmdNextStep = nullptr;
    QLabel* m_lblfrmwiz = nullptr;
    QPushButton* m_cmdEdit = nullptr;
    QPushButton* m_cmdDefaultParagraph = nullptr;
    QPushButton* m_cmdDelete = nullptr;
    RichTextBox* m_txbox = nullptr;
    QLabel* m_lblfrmOptions = nullptr;
    QLabel* m_lblOptionNone = nullptr;
    QListWidget* m_lstOption = nullptr;
    QPushButton* m_cmdBack = nullptr;
    QPushButton* m_cmdNext = nullptr;
    QPushButton* m_cmdApply = nullptr;
    std::array<QLineEdit*, kProjectFields> m_txProject{};
    std::array<QLabel*, kProjectFields> m_lblProject{};

    void buildControls();
    void buildOptionsPanel();
    // Qt's fonts need more room than the twip sizes leave: every control grows
    // to its text, and rows that no longer fit side by side stack.
    void fitToText();
    void layOutProjectPanel();
    void layOutOptionsPanel();
    void layOutHeaderPanel();
    void layOutNavigation();
    void buildProjectPanel();
    void connectEvents();

    void SetTipsLayout();
    void SetPanelLayout();
    void SetInfoLayout();
    // While the editor is up the guide is its tool window, so a click in the
    // (maximised) editor never buries it; otherwise a window of its own.
    void followOwner();
    // Puts the guide where it hides the least of the editor grid's paragraph
    // text: over the tree, or at the screen's right edge.
    void placeBesideText();
    void showStep(const QString& step);
    void clearWizard();
    // Hides the window with its panels, so that none is written back later.
    void hideWithPanels();
    // Leaving a step, however it is left, keeps what its panel shows.
    void keepShownStep();
    void fillHeaderFooter();
    // Header and footer lists into the document; false after a reported failure.
    bool writeHeaderFooter();
    void cmbHeader_Change();
    void cmbFooter_Change();

    void LoadProjectInformation();
    void SaveProjectInformation();

    void FindNextBracket();
    void FindPreviousBracket();
    // Lists a found group's options and shows it; true when its grid row was found.
    bool offerGroup(const xml::Node& element, const BracketGroup& group, bool backward);
    void showGroup(const QString& id, const QString& text, const QString& help, long first,
                   long last, bool backward, bool& rowFound);
    // Follows an edit the editor made to the paragraph since the group was shown;
    // false when the edit touched the group itself.
    bool followEditorEdit(const QString& current);
    // True when the group the list offers still begins where the choice stands.
    bool groupAsListed() const;
    void enableParagraphButtons();
    // True when the shown paragraph or one after it is included and holds a "[".
    bool bracketFromShownParagraphOn();
    // The editor's grid row of a paragraph; -1 when it has none.
    static int rowOfParagraph(const QString& id);
    void forgetShownParagraph();
    void writeBackThenCheckFinished();
    void lstOption_ItemCheck(QListWidgetItem* item);
    static bool fnIsNotPunctuation(const QString& character);
    void HideMainEditBox();
    void writeBack();
    // Text of a body paragraph as the document holds it; absent when it is gone.
    static std::optional<QString> paragraphText(const QString& id);

    // Where every step puts the step buttons, and the window's height, in pixels.
    int m_navigationTop = 0;
    int m_guideHeight = 0;
    bool m_syncingHeaderFooter = false;
    // The document the shown project or header panel was filled from, and the
    // header and footer texts as shown then or last written.
    xml::Document m_panelDocument;
    QString m_headerShown;
    QString m_footerShown;
    // Each project box's text as filled from the document or last written;
    // absent for a box the fill did not reach.
    std::array<std::optional<QString>, kProjectFields> m_projectShown{};
    bool m_checking = false;
    // The wizard's box is written back on Next or Back only when the engineer
    // typed in it after Edit Paragraph; otherwise its text may be older than an
    // edit made in the editor since, and writing it would undo that edit.
    bool m_boxEdited = false;
    // The paragraph whose text the two resume positions were found in; positions
    // left over from another paragraph say nothing about the cursor's.
    QString m_positionsOwner;
    // The group on show: the paragraph's text around it and the group's own text
    // as the search found them, so that every tick change is applied to them and
    // unticking puts back exactly what was there. The choice in place stands in
    // the box from m_shownStart (0-based) for m_shownLength characters.
    QString m_groupId;
    QString m_shownText;
    QString m_groupBefore;
    QString m_groupText;
    QString m_groupAfter;
    int m_shownStart = 0;
    int m_shownLength = 0;
};

} // namespace korvel
