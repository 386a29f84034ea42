// UTF-8 as the platform's two halves read it: the control program cuts
// volume labels to the volume record, the window manager cuts texts to
// the caller's buffer, and both cut a UTF-8 text before a character
// rather than through it.
#pragma once

#include <cstddef>

namespace utf8 {

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
// Returns how many bytes of s[0, cb) from the start are whole, valid
// characters. When the first fault is a character cut short (its lead byte
// and fewer of the continuation bytes it announces, then another byte or
// the end), *pcbCut is the length of that stump, else 0; *pfMulti tells
// whether the valid part holds a character of more than one byte.
inline size_t ValidPrefix(const char *s, size_t cb, size_t *pcbCut = nullptr,
                          bool *pfMulti = nullptr) {
  const unsigned char *b = reinterpret_cast<const unsigned char *>(s), *p = b, *e = b + cb;
  size_t cbCut = 0;
  bool fMulti = false;
  while (p < e) {
    unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int n;
    unsigned cp;
    if (c >= 0xc2 && c <= 0xdf)
      n = 1, cp = c & 0x1f;
    else if (c >= 0xe0 && c <= 0xef)
      n = 2, cp = c & 0x0f;
    else if (c >= 0xf0 && c <= 0xf4)
      n = 3, cp = c & 0x07;
    else
      break;
    int have = 0;
    while (have < n && p + 1 + have < e && (p[1 + have] & 0xc0) == 0x80) {
      cp = (cp << 6) | (p[1 + have] & 0x3f);
      ++have;
    }
    if (have < n) {
      cbCut = static_cast<size_t>(1 + have);
      break;
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
        (cp >= 0xd800 && cp <= 0xdfff))
      break;
    p += 1 + n;
    fMulti = true;
  }
  if (pcbCut)
    *pcbCut = cbCut;
  if (pfMulti)
    *pfMulti = fMulti;
  return static_cast<size_t>(p - b);
}

inline bool IsValid(const char *s, size_t cb) {
  return ValidPrefix(s, cb) == cb;
}

// How many of the cb bytes of s fit in cbMax bytes: all of them when they
// do; else cbMax, less the start of a UTF-8 character that the cut would
// split. A text that is not UTF-8 (one in a one-byte code page, where
// every byte is a character) is cut at the byte.
inline size_t Fits(const char *s, size_t cb, size_t cbMax) {
  if (cb <= cbMax)
    return cb;
  size_t n = cbMax;
  if (IsValid(s, cb))
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xc0) == 0x80)
      --n;
  return n;
}

} // namespace utf8
