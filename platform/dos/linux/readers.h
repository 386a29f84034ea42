// Reading the small text files of proc, sys and etc, and their lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dos::lx {

// The next line of a text from *pPos on, without its '\n'; false at the
// end. A last line without '\n' counts, an empty text has no line.
inline bool NextLine(std::string_view text, size_t *pPos, std::string_view *pLine) {
  if (*pPos >= text.size())
    return false;
  size_t end = text.find('\n', *pPos);
  if (end == std::string_view::npos)
    end = text.size();
  *pLine = text.substr(*pPos, end - *pPos);
  *pPos = end + 1;
  return true;
}

// Reads a whole small file into out, at most max bytes; with stopAt, no
// further than the first read that brings that text in (the first block
// of a long file). On failure returns false with errno set.
bool ReadSmallFile(const std::string &path, std::string &out, size_t max = 1 << 20,
                   const char *stopAt = nullptr);

// The first line of a small file without its line end and trailing blanks.
bool ReadFirstLine(const std::string &path, std::string &out);

// One unsigned number, the first thing in a file ("4096\n").
bool ReadNumberFile(const std::string &path, uint64_t &value);

} // namespace dos::lx
