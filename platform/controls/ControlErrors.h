#pragma once

#include "platform/common/Error.h"

namespace korvel::controlerrors {

// Error numbers the window controls raise and their callers test for.
constexpr long InvalidPropertyValue = 380;
constexpr long InvalidPicture = 481;
constexpr long InvalidRowValue = 30009;
constexpr long InvalidColValue = 30010;
constexpr long IndexOutOfBounds = 35600;
constexpr long ElementNotFound = 35601;
constexpr long KeyNotUnique = 35602;
constexpr long InvalidRelationship = 35603;
constexpr long NodeRemoved = 35605;
constexpr long NoImageList = 35613;
constexpr long WouldIntroduceCycle = 35614;

} // namespace korvel::controlerrors
