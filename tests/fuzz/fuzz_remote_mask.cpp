// The masking of a network source's password. Whatever the text, the
// result is the text itself or the text with one piece cut out that runs
// from a ':' up to (not including) an '@'.
#include "dos_linux.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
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
