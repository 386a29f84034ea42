// udev's encoded texts: the \xHH escapes of ID_FS_LABEL_ENC and of the
// names in /dev/disk/by-label, a udev database record, and the volume
// serial taken from a UUID.
#include "dos/linux/volumes.h"
#include "fuzz_check.h"

namespace {

// udev's encoding: a backslash and every byte outside printable ASCII (and
// the blank and the slash, as in by-label names) written as \xHH.
std::string Encode(const std::string &s) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    if (c <= ' ' || c >= 0x7f || c == '\\' || c == '/') {
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string raw(reinterpret_cast<const char *>(data), size);

  std::string decoded = dos::DecodeUdevString(raw);
  FUZZ_CHECK(decoded.size() <= raw.size());
  if (raw.find("\\x") == std::string::npos)
    FUZZ_CHECK(decoded == raw);
  FUZZ_CHECK(dos::DecodeUdevString(Encode(raw)) == raw);

  // The input as "KEY\0RECORD".
  InputReader in(data, size);
  std::string key = in.Field();
  std::string record = in.Rest();
  std::string value;
  if (dos::FindUdevProperty(record, key, value)) {
    FUZZ_CHECK(value.find('\n') == std::string::npos);
    // The value is a whole line of the record, "E:KEY=value".
    std::string framed = "\n" + record + "\n";
    FUZZ_CHECK(framed.find("\nE:" + key + "=" + value + "\n") != std::string::npos);
  }

  // A UUID of eight hex digits or fewer is read whole.
  uint32_t serial = dos::SerialFromUuid(raw);
  bool allHex = size > 0 && size <= 8;
  for (char c : raw)
    allHex = allHex && IsHex(c);
  if (allHex)
    FUZZ_CHECK(serial == static_cast<uint32_t>(std::strtoul(raw.c_str(), nullptr, 16)));
  return 0;
}
