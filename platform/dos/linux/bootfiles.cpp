// The boot drive's virtual files: the kernel file from the kernel's
// release, the system level file from the distribution's version.
#include "bootfiles.h"

#include <algorithm>
#include <cstring>

#include "readers.h"

namespace dos::lx {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The value of one os-release assignment, as the format says (shell
// syntax): double quotes in which a backslash takes "\"", "\\", "\$" and
// "\`" literally and stays before anything else, single quotes in which
// everything is literal, and outside quotes a backslash that makes the
// next character literal. Quoted and unquoted parts join; blanks at the
// end of an unquoted part go.
//   PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"
//   NAME='My \"OS\"'      VERSION_ID=12\ beta
std::string ShellValue(std::string_view v) {
  std::string out;
  size_t keep = 0; // out's length up to its last character that counts
  char quote = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    char c = v[i];
    if (quote == '\'') {
      if (c == '\'')
        quote = 0;
      else
        out.push_back(c);
      keep = out.size();
    } else if (quote == '"') {
      if (c == '"') {
        quote = 0;
      } else if (c == '\\' && i + 1 < v.size() && strchr("\"\\$`", v[i + 1])) {
        out.push_back(v[++i]);
      } else {
        out.push_back(c);
      }
      keep = out.size();
    } else if (c == '"' || c == '\'') {
      quote = c;
      keep = out.size();
    } else if (c == '\\' && i + 1 < v.size()) {
      out.push_back(v[++i]);
      keep = out.size();
    } else {
      out.push_back(c);
      if (!IsBlank(c))
        keep = out.size();
    }
  }
  out.resize(keep);
  return out;
}

} // namespace

bool OsReleaseValue(std::string_view text, const char *key, std::string &value) {
  size_t kl = strlen(key);
  bool found = false;
  std::string_view line;
  for (size_t pos = 0; NextLine(text, &pos, &line);) {
    // CRLF line ends
    while (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    while (!line.empty() && IsBlank(line.front()))
      line.remove_prefix(1);
    if (line.empty() || line[0] == '#' || line.compare(0, kl, key) != 0)
      continue;
    std::string_view rest = line.substr(kl);
    while (!rest.empty() && IsBlank(rest.front()))
      rest.remove_prefix(1);
    if (rest.empty() || rest[0] != '=')
      continue;
    rest.remove_prefix(1);
    while (!rest.empty() && IsBlank(rest.front()))
      rest.remove_prefix(1);
    value = ShellValue(rest); // the last assignment holds
    found = true;
  }
  return found;
}

std::string FitVersion(const std::string &s, size_t max) {
  if (s.size() <= max)
    return s;
  // after a whole part
  for (size_t k = max; k > 0; --k)
    if (s[k] != '\0' && strchr("-._+~/", s[k]) != nullptr)
      return s.substr(0, k);
  // a date (a rolling release's snapshot, 20240101) without its century
  if (max >= 6 && s.size() >= 8 && std::all_of(s.begin(), s.begin() + 8, IsDigit) &&
      (s.size() == 8 || !IsDigit(s[8]))) {
    int month = (s[4] - '0') * 10 + (s[5] - '0'), day = (s[6] - '0') * 10 + (s[7] - '0');
    if (month >= 1 && month <= 12 && day >= 1 && day <= 31)
      return s.substr(2, 6);
  }
  // else cut, but not through a number
  size_t k = max;
  while (k > 0 && IsDigit(s[k]) && IsDigit(s[k - 1]))
    --k;
  return s.substr(0, k);
}

namespace {

bool StartsWithDigit(const std::string &s) {
  return !s.empty() && s[0] >= '0' && s[0] <= '9';
}

} // namespace

bool BuildKernelFile(const LinuxRoots &roots, SysFacts &facts, std::string &out) {
  if (!KernelRelease(roots, facts))
    return false;
  out = "Internal revision";
  out += ' ';
  // the kernel file's revision holds at most 15 characters
  out += FitVersion(facts.release, 15);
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
  version = FitVersion(version, 7);
  if (version.empty())
    return false;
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
