// The boot drive's two virtual files, where Linux has no such file: the
// kernel file with its revision, and the system level file with the
// distribution's version.
#pragma once

#include <string>
#include <string_view>

#include "roots.h"
#include "sysvalues.h"

namespace dos::lx {

// The value of key in an os-release text (its last assignment), quotes,
// escapes and CRLF line ends read as the format says; false without one.
bool OsReleaseValue(std::string_view text, const char *key, std::string &value);

// A version or release longer than max in a form that fits, never cut
// through a number: cut after a whole part, before the last separator
// ("-._+~/") that leaves at most max ("6.8.0-49-generic" in 15 is
// "6.8.0-49", "2024.04.1" in 7 "2024.04"); else a date YYYYMMDD (a rolling
// release's snapshot) as YYMMDD ("20240101" is "240101"); else the first
// max characters, less a number they would cut (which may leave nothing).
std::string FitVersion(const std::string &s, size_t max);

bool BuildKernelFile(const LinuxRoots &roots, SysFacts &facts, std::string &out);
bool BuildSysLevelFile(const LinuxRoots &roots, std::string &out);

} // namespace dos::lx
