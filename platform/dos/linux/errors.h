// The one place where a Linux errno becomes a return code.
#pragma once

#include "dos/doscalls.h"

namespace dos {

APIRET ApiretFromErrno(int err);

} // namespace dos
