#pragma once

#include "platform/shell/ExecuteFile.h"

#include <QString>

class QWidget;

namespace korvel {

// Opens sDatasheetPath followed directly by the name, owned by the window; an
// empty target opens nothing.
void OpenDatasheet(const QString& name, QWidget* window);

} // namespace korvel
