#pragma once

namespace korvel {

// Hands the editor its Word document writer and makes the progress window
// known to the forms registry ("frmPleaseWait").
void RegisterWordOutput();

} // namespace korvel
