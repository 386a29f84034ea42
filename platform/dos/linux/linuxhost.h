// The Linux host behind the control-program calls.
#pragma once

#include <memory>

#include "dos/host.h"
#include "roots.h"

namespace dos {

// A new, independent Linux host. It reads the mount table on its first
// drive or file query and keeps it for its whole life.
std::unique_ptr<Host> NewLinuxHost(const LinuxRoots &roots = LinuxRoots());

// Replaces the default host (DefaultHost) by a fresh Linux host reading
// from roots, and returns it.
Host &LinuxHostWithRoots(const LinuxRoots &roots);

// Drops the default host; the next call creates a fresh one with the
// default roots.
void ResetLinuxHost();

} // namespace dos
