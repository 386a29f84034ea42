// Checks shared by the fuzz entry points. A failed check aborts, which
// libFuzzer reports as a crash (and saves the input) and which fails the
// replay of the corpora in every build.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "info/info.h"

#define FUZZ_CHECK(cond)                                                                           \
  do {                                                                                             \
    if (!(cond)) {                                                                                 \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);                \
      std::abort();                                                                                \
    }                                                                                              \
  } while (0)

// Whether s is made of whole UTF-8 characters as strict UTF-8 has them:
// each lead byte (C2 to F4) followed by the continuation bytes it
// announces, in the shortest form, no surrogate (U+D800 to U+DFFF) and
// nothing above U+10FFFF.
inline bool WholeSequences(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t more = c < 0x80 ? 0 : (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : 3;
    if ((c >= 0x80 && c < 0xC2) || c > 0xF4 || s.size() - i - 1 < more)
      return false;
    for (size_t k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
        return false;
    unsigned char c1 = more ? static_cast<unsigned char>(s[i + 1]) : 0;
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 >= 0x90))
      return false;
    i += 1 + more;
  }
  return true;
}

// How many bytes of a label (up to its first zero byte) the volume record
// keeps: at most 20, and of a label of whole UTF-8 sequences the longest
// start of whole sequences that fits.
inline size_t LabelKept(std::string_view label) {
  label = label.substr(0, label.find('\0'));
  if (label.size() <= 20 || !WholeSequences(label))
    return label.size() < 20 ? label.size() : 20;
  size_t n = 20;
  while (!WholeSequences(label.substr(0, n)))
    --n;
  return n;
}

// A fuzz input taken apart from the front: control bytes first, then the
// rest as the data under test.
class InputReader {
public:
  InputReader(const uint8_t *data, size_t size) : p_(data), left_(size) {}
  uint8_t Byte() {
    if (left_ == 0)
      return 0;
    --left_;
    return *p_++;
  }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  uint32_t Long() { return static_cast<uint32_t>(Word() | (static_cast<uint32_t>(Word()) << 16)); }
  // At most n bytes.
  std::string Bytes(size_t n) {
    if (n > left_)
      n = left_;
    std::string s(reinterpret_cast<const char *>(p_), n);
    p_ += n;
    left_ -= n;
    return s;
  }
  // Up to the next zero byte (which is consumed) or the end.
  std::string Field() {
    const void *z = left_ ? std::memchr(p_, 0, left_) : nullptr;
    size_t n = z ? static_cast<size_t>(static_cast<const uint8_t *>(z) - p_) : left_;
    std::string s = Bytes(n);
    if (z)
      Byte();
    return s;
  }
  std::string Rest() { return Bytes(left_); }
  size_t Left() const { return left_; }

private:
  const uint8_t *p_;
  size_t left_;
};

// A text field holds a terminator within its capacity.
inline bool IsTerminated(const char *field, size_t capacity) {
  return std::memchr(field, 0, capacity) != nullptr;
}

inline bool IsAttachTag(const char *tag) {
  static const char *const kTags[] = {"", "CHAR   ", "DEV    ", "LOCAL  ", "REMOTE ", "unknown"};
  for (const char *t : kTags)
    if (std::strcmp(tag, t) == 0)
      return true;
  return false;
}

// The drive table after one GetDiskInfo on a table that started zeroed:
// A: and B: untouched, every name "X:" or "N/A", every text terminated
// within its field, only the five tags, attach data only on a remote drive.
inline void CheckFreshDriveTable() {
  static const DRIVE kZero{};
  FUZZ_CHECK(std::memcmp(&Drv[0], &kZero, sizeof kZero) == 0);
  FUZZ_CHECK(std::memcmp(&Drv[1], &kZero, sizeof kZero) == 0);
  for (int n = 3; n <= 26; ++n) {
    const DRIVE &d = Drv[n - 1];
    FUZZ_CHECK(IsTerminated(d.Drv, sizeof d.Drv));
    FUZZ_CHECK(IsTerminated(d.VolumeLabel, sizeof d.VolumeLabel));
    FUZZ_CHECK(IsTerminated(d.FS_iType, sizeof d.FS_iType));
    FUZZ_CHECK(IsTerminated(d.FS_FSDName, sizeof d.FS_FSDName));
    FUZZ_CHECK(IsTerminated(d.FS_FSAData, sizeof d.FS_FSAData));
    char name[3] = {static_cast<char>('A' + n - 1), ':', '\0'};
    FUZZ_CHECK(std::strcmp(d.Drv, name) == 0 || std::strcmp(d.Drv, "N/A") == 0);
    FUZZ_CHECK(IsAttachTag(d.FS_iType));
    if (d.FS_FSAData[0] != '\0')
      FUZZ_CHECK(std::strcmp(d.FS_iType, "REMOTE ") == 0);
    if (std::strcmp(d.Drv, "N/A") == 0) // a failed drive gets nothing else
      FUZZ_CHECK(d.FS_iType[0] == '\0' && d.VolumeLabel[0] == '\0' && d.UnitNum == 0);
  }
}
