// The masking of a network source's password. Whatever the text, the
// result is the text itself or the text with one piece cut out that runs
// from a ':' up to (not including) an '@'. And a source made of parts of
// the input,
//
//   byte 0      the form: % 3 gives user:password@host:/path,
//               //user:password@host/path or sshfs://user:password@host/path
//   then        user \0 password \0 host \0 path
//
// loses its password and keeps everything else.
#include "dos/linux/drives.h"
#include "fuzz_check.h"

namespace {

// s without the bytes of drop.
std::string Without(const std::string &s, const char *drop) {
  std::string out;
  for (char c : s)
    if (c != '\0' && std::strchr(drop, c) == nullptr)
      out.push_back(c);
  return out;
}

void CheckBuiltSource(const uint8_t *data, size_t size) {
  InputReader in(data, size);
  int form = in.Byte() % 3;
  // A user name and a host name hold none of the separators; a password
  // holds no '@' and does not start with the '/' that would end a host.
  std::string user = Without(in.Field(), ":@/[");
  std::string password = Without(in.Field(), "@");
  std::string host = Without(in.Field(), ":@/[");
  std::string path = in.Rest();
  if (user.empty())
    user = "u";
  if (host.empty())
    host = "h";
  if (!password.empty() && password[0] == '/')
    password.insert(0, "p");
  const char *scheme = form == 0 ? "" : form == 1 ? "//" : "sshfs://";
  const char *sep = form == 0 ? ":/" : "/";
  std::string source = scheme + user + ":" + password + "@" + host + sep + path;
  std::string want = scheme + user + "@" + host + sep + path;
  FUZZ_CHECK(dos::MaskSourcePassword(source) == want);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  CheckBuiltSource(data, size);

  std::string in(reinterpret_cast<const char *>(data), size);
  std::string out = dos::MaskSourcePassword(in);
  if (out == in)
    return 0;
  FUZZ_CHECK(out.size() < in.size());

  size_t prefix = 0;
  while (prefix < out.size() && out[prefix] == in[prefix])
    ++prefix;
  size_t suffix = 0;
  while (suffix < out.size() && out[out.size() - 1 - suffix] == in[in.size() - 1 - suffix])
    ++suffix;
  bool cut = false;
  size_t from = out.size() > suffix ? out.size() - suffix : 0;
  for (size_t k = from; k <= prefix && k < out.size() && !cut; ++k)
    cut = in[k] == ':' && out[k] == '@';
  FUZZ_CHECK(cut);

  return 0;
}
