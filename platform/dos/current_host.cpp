// Which host answers the control-program calls: the default host of the
// machine, or one a test installed in its place.
#include "host.h"

namespace dos {

namespace {
Host *g_installed = nullptr;
}

Host &CurrentHost() {
  return g_installed ? *g_installed : DefaultHost();
}

Host *SetHost(Host *host) {
  Host *before = g_installed;
  g_installed = host;
  return before;
}

} // namespace dos
