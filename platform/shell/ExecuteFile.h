#pragma once

#include <QString>

class QWidget;

namespace korvel {

// Opens a file or address with the shell's default action; a file type without
// an associated program gets the open-with choice. The result is the code in
// decimal, with ", " and a message text for the codes that have one: "-1" for
// success, "2, Error: File not found.  Couldn't Execute!" for a missing file.
// Nothing is shown by this routine.
QString fnExecuteFile(const QString& file, long show, QWidget* owner);

} // namespace korvel
