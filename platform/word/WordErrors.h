#pragma once

namespace korvel::word::errors {

// Error numbers of the word layer, as Word's automation numbers these failures.
constexpr long FileNotFound = 5174;   // "This file could not be found."
constexpr long CorruptFile = 5792;    // the package or one of its parts cannot be read
constexpr long MemberNotFound = 5941; // "The requested member of the collection does not exist."
constexpr long DocumentClosed = 4198; // a closed document was used
constexpr long BadParameter = 5843;   // a value out of the range a member accepts
constexpr long CannotOpen = 5121;     // the written document cannot be written or opened

} // namespace korvel::word::errors
