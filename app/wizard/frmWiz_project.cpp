/*
 * Builds and binds the wizard's panel of project details, where each table row ties a field's
 * element under DocumentProperties to its line edit and, for most fields, a caption label.
 * buildProjectPanel creates the boxes and labels once; LoadProjectInformation fills them from
 * xmlDoc, records what each box shows in m_projectShown and relabels rows from the document.
 * SaveProjectInformation compares each box with that record and writes back only the changed
 * fields, so Load must run before Save.
 */
#include "app/wizard/frmWiz.h"

#include "app/core/ModuleState.h"
#include "app/editor/EditorOperations.h"
#include "platform/common/Error.h"
#include "platform/common/Twips.h"
#include "platform/common/XmlText.h"
#include "platform/dialogs/MsgBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <limits>

namespace korvel {
namespace {

struct ProjectField {
    const char* element;
    const char* box;
    const char* label;
    const char* caption;
};

// Rows follow the order the panel stacks them; the second address line has no label or caption, so
// no label is built for it and later code skips its label slot.
const std::array<ProjectField, frmWiz::kProjectFields> kFields{{
    {"ProjectName", "txProjectName", "lblProjectName", "Project Name"},
    {"ProjectDate", "txProjectDate", "lblProjectDate", "Project Date"},
    {"ProjectNumber", "txProjectNumber", "lblProjectNumber", "Project Number"},
    {"ProjectAddress1", "txProjectAddress1", "lblProjectAddress1", "Project Address"},
    {"ProjectAddress2", "txProjectAddress2", nullptr, nullptr},
    {"ProjectCity", "txProjectCity", "lblProjectCity", "City"},
    {"ProjectZip", "txProjectZip", "lblProjectZip", "Zip"},
    {"ProjectState", "txProjectState", "lblProjectState", "State"},
    {"ProjectCountry", "txProjectCountry", "lblProjectCountry", "Country"},
    {"ProjectEngineer", "txProjectengineer", "lblProjectEngineer", "Project Engineer"},
    {"ProjectContact", "txProjectContact", "lblProjectContact", "Project Contact"},
    {"ProjectPhone", "txProjectPhone", "lblProjectPhone", "Phone"},
    {"ProjectEmail", "txProjectEmail", "lblProjectEmail", "Email"},
}};

// Looks up the i-th field by path below the root's DocumentProperties; i must be below
// kProjectFields, and the node comes back null when the element is absent.
xml::Node fieldNode(int i) {
    return xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentProperties/") +
                                                     QLatin1String(kFields[i].element));
}

} // namespace

void frmWiz::buildProjectPanel() {
    m_frmProjectInformation = new QGroupBox(this);
    frmProjectInformation()->setObjectName(QStringLiteral("frmProjectInformation"));
    for (int i = 0; i < kProjectFields; ++i) {
        // Rows stand 390 twips apart from 240, so the fifth field (i = 4) sits at 240 + 1560 =
        // 1800.
        const double top = 240 + 390.0 * i;
        auto* box = new QLineEdit(frmProjectInformation());
        box->setObjectName(QLatin1String(kFields[i].box));
        box->setFrame(false);
        // A line edit cuts its text at 32,767 characters by default, with no typing at all.
        box->setMaxLength(std::numeric_limits<int>::max());
        Twips::Move(*box, 2760, top, 3975, 285);
        m_txProject[i] = box;
        if (!kFields[i].label) continue;
        auto* caption = new QLabel(QLatin1String(kFields[i].caption), frmProjectInformation());
        caption->setObjectName(QLatin1String(kFields[i].label));
        // Labels take the left column, set 15 twips lower than their box.
        Twips::Move(*caption, 840, top + 15, 1815, 255);
        m_lblProject[i] = caption;
    }
}

void frmWiz::LoadProjectInformation() {
    m_projectShown.fill(std::nullopt);
    for (int i = 0; i < kProjectFields; ++i) {
        txProject()[i]->setText(fieldNode(i).text());
        m_projectShown[i] = txProject()[i]->text();
    }
    const xml::Node props =
        xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentProperties"));
    for (const xml::Node& child : props.childNodes()) {
        // Comments and other non-elements carry no label.
        if (child.nodeType() != xml::NODE_ELEMENT) continue;
        const QString name = child.nodeName();
        // A DisplayName attribute wins; without it the element's own name is shown, so a bare
        // ProjectCity element labels its row "ProjectCity".
        const QString text = child.getAttribute(QStringLiteral("DisplayName")).value_or(name);
        // Only elements matching a table row relabel anything; if an element name repeats, the
        // last one's text stays.
        for (int i = 0; i < kProjectFields; ++i)
            if (lblProject()[i] && name == QLatin1String(kFields[i].element))
                lblProject()[i]->setText(text);
    }
}

void frmWiz::SaveProjectInformation() {
    bool changed = false;
    try {
        for (int i = 0; i < kProjectFields; ++i) {
            // Only what the engineer changed goes back: a box may not hold a
            // field's text exactly as the document does.
            if (m_projectShown[i] == txProject()[i]->text()) continue;
            // Stripped to characters XML allows before comparing and storing, so the record holds
            // what the document holds.
            const QString text = XmlCharactersOnly(txProject()[i]->text());
            xml::Node node = fieldNode(i);
            // A missing element still fails here, and is reported.
            if (!node.isNull() && node.text() == text) continue;
            node.setText(text);
            // Recording the written text lets a later save without edits skip this field.
            m_projectShown[i] = text;
            changed = true;
        }
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e), vbOKOnly);
    }
    if (changed) EditorOperations::MarkUnsaved();
}

} // namespace korvel
