#pragma once

#include <QString>

namespace korvel {

// The program folder: the folder of the running executable, without a closing
// separator. Tests point it at a temporary copy of a program folder.
QString AppPath();
void SetAppPath(const QString& folder);
void ResetAppPath();

// The running program's own name without extension ("KorvelV3").
QString AppExeName();
void SetAppExeName(const QString& name);

} // namespace korvel
