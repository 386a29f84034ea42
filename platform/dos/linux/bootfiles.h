// The boot drive's two virtual files, where Linux has no such file: the
// kernel file with its revision, and the system level file with the
// distribution's version.
#pragma once

#include <string>

#include "roots.h"

namespace dos::lx {

bool BuildKernelFile(const LinuxRoots &roots, std::string &out);
bool BuildSysLevelFile(const LinuxRoots &roots, std::string &out);

} // namespace dos::lx
