/*
 * Registers the please-wait form under its name and gives the editor the XML-to-Word generator as
 * its writer.
 */
#include "app/wordout/WordOutput.h"

#include "app/editor/EditorOperations.h"
#include "app/wordout/clXML2Word.h"
#include "app/wordout/frmPleaseWait.h"
#include "platform/forms/FormRegistry.h"

namespace korvel {

void RegisterWordOutput() {
    FormRegistry::Register(QStringLiteral("frmPleaseWait"), [] { return new frmPleaseWait(); });
    EditorOperations::SetWordWriter(clXML2Word::Generate);
}

} // namespace korvel
