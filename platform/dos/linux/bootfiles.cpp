// The boot drive's virtual files: the kernel file from the kernel's
// release, the system level file from the distribution's version.
#include "bootfiles.h"

#include <cstring>

#include "readers.h"

namespace dos::lx {

namespace {

// The value of KEY in an os-release text: lines KEY=value, the value
// optionally in double or single quotes.
//   VERSION_ID="12"
bool OsReleaseValue(const std::string &text, const char *key, std::string &value) {
  size_t kl = strlen(key);
  std::string_view line;
  for (size_t pos = 0; NextLine(text, &pos, &line);) {
    if (line.size() > kl && line.compare(0, kl, key) == 0 && line[kl] == '=') {
      std::string v(line.substr(kl + 1));
      if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        v = v.substr(1, v.size() - 2);
      value = v;
      return true;
    }
  }
  return false;
}

// A version or release longer than max, cut after a whole part: before
// the last separator that leaves at most max characters ("6.8.0-49-generic"
// in 15 is "6.8.0-49"), so that what remains names a real one. Without
// such a separator, the first max characters.
std::string FitAtSeparator(const std::string &s, size_t max) {
  if (s.size() <= max)
    return s;
  for (size_t k = max; k > 0; --k)
    if (s[k] != '\0' && strchr("-._+~/", s[k]) != nullptr)
      return s.substr(0, k);
  return s.substr(0, max);
}

bool StartsWithDigit(const std::string &s) {
  return !s.empty() && s[0] >= '0' && s[0] <= '9';
}

} // namespace

bool BuildKernelFile(const LinuxRoots &roots, std::string &out) {
  std::string release;
  if (!ReadFirstLine(roots.proc + "/sys/kernel/osrelease", release) || release.empty())
    return false;
  out = "Internal revision";
  out += ' ';
  // the kernel file's revision holds at most 15 characters
  out += FitAtSeparator(release, 15);
  out += '\0';
  return true;
}

bool BuildSysLevelFile(const LinuxRoots &roots, std::string &out) {
  // On Debian a point release ("12.11") names the version best. Derivatives
  // keep Debian's file, with a code name ("trixie/sid": Ubuntu) or Debian's
  // own release (12.x: LMDE), and Debian's testing and unstable a code
  // name: the os-release version comes first there, the file's text only
  // when there is none. os-release is read from /usr/lib where /etc has
  // none.
  std::string debian, version, text, id;
  if (!ReadFirstLine(roots.etc + "/debian_version", debian))
    debian.clear();
  bool osRelease = ReadSmallFile(roots.etc + "/os-release", text, 65536) ||
                   ReadSmallFile(roots.usrLib + "/os-release", text, 65536);
  bool debianItself = !osRelease || !OsReleaseValue(text, "ID", id) || id.empty() || id == "debian";
  if ((StartsWithDigit(debian) && debianItself) || !osRelease ||
      !OsReleaseValue(text, "VERSION_ID", version) || version.empty())
    version = debian;
  if (version.empty())
    return false;
  version = FitAtSeparator(version, 7);
  // 0-1 FF FF, 2-9 the tag, 10-43 reserved zeros, 44-50 the version
  // zero-padded to seven characters, 51-63 zeros.
  out.assign(64, '\0');
  out[0] = '\xFF';
  out[1] = '\xFF';
  memcpy(&out[2], "SYSLEVEL", 8);
  memcpy(&out[44], version.data(), version.size() < 7 ? version.size() : 7);
  return true;
}

} // namespace dos::lx
