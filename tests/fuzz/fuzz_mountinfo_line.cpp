// One mount-table line: the raw input as a line, and a round trip of
// fields taken from the input, written the way the kernel writes them
// (octal escapes for blank, tab, line feed and backslash) and read back.
#include "dos/linux/mounttable.h"
#include "fuzz_check.h"

namespace {

// The kernel's escaping of one mountinfo field.
std::string Escape(const std::string &field) {
  static const char kHex[] = "01234567";
  std::string out;
  for (unsigned char c : field) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
      out.push_back('\\');
      out.push_back(kHex[(c >> 6) & 7]);
      out.push_back(kHex[(c >> 3) & 7]);
      out.push_back(kHex[c & 7]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::string NonEmpty(std::string s) {
  return s.empty() ? std::string("x") : s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view raw(reinterpret_cast<const char *>(data), size);

  dos::MountEntry e;
  if (dos::ParseMountInfoLine(raw, e)) {
    FUZZ_CHECK(!e.mountPoint.empty() && !e.root.empty() && !e.fsType.empty());
    FUZZ_CHECK(e.mountPoint.size() <= size && e.source.size() <= size);
  }
  std::string decoded = dos::DecodeMountEscapes(raw);
  FUZZ_CHECK(decoded.size() <= size);
  if (raw.find('\\') == std::string_view::npos)
    FUZZ_CHECK(decoded == raw);

  InputReader in(data, size);
  dos::MountEntry want;
  want.id = static_cast<int>(in.Long() & 0x7fffffff);
  want.parentId = static_cast<int>(in.Long() & 0x7fffffff);
  want.major = in.Word();
  want.minor = in.Long();
  std::string optional = in.Field(); // an optional field, "shared:1"; may be none
  want.root = NonEmpty(in.Field());
  want.mountPoint = NonEmpty(in.Field());
  want.options = NonEmpty(in.Field());
  want.fsType = NonEmpty(in.Field());
  want.source = NonEmpty(in.Field());
  // The last field ends the line; the reader takes a carriage return
  // before the line feed as part of the line end.
  std::string last = in.Rest();
  while (!last.empty() && last.back() == '\r')
    last.pop_back();
  want.superOptions = NonEmpty(last);
  std::string line = std::to_string(want.id) + " " + std::to_string(want.parentId) + " " +
                     std::to_string(want.major) + ":" + std::to_string(want.minor) + " " +
                     Escape(want.root) + " " + Escape(want.mountPoint) + " " +
                     Escape(want.options) + " ";
  if (!optional.empty() && Escape(optional) != "-")
    line += Escape(optional) + " ";
  line += "- " + Escape(want.fsType) + " " + Escape(want.source) + " " + Escape(want.superOptions) +
          "\n";

  dos::MountEntry got;
  FUZZ_CHECK(dos::ParseMountInfoLine(line, got));
  FUZZ_CHECK(got.id == want.id && got.parentId == want.parentId);
  FUZZ_CHECK(got.major == want.major && got.minor == want.minor);
  FUZZ_CHECK(got.root == want.root);
  FUZZ_CHECK(got.mountPoint == want.mountPoint);
  FUZZ_CHECK(got.options == want.options);
  FUZZ_CHECK(got.fsType == want.fsType);
  FUZZ_CHECK(got.source == want.source);
  FUZZ_CHECK(got.superOptions == want.superOptions);
  return 0;
}
