// The memory limit of the process's control groups.
#include "cgroup.h"

#include <algorithm>

#include "readers.h"

namespace dos::lx {

namespace {

// Whether a comma-separated list holds word.
bool ListHas(std::string_view list, std::string_view word) {
  size_t at = 0;
  // The bound is <= so that an empty last item is compared too; at then becomes size + 1 and ends
  // the loop. Items must match whole: "cpu,memory" holds "memory" but not "mem".
  while (at <= list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string_view::npos)
      end = list.size();
    if (list.substr(at, end - at) == word)
      return true;
    at = end + 1;
  }
  return false;
}

// Anything from 4 EiB on is no limit: v1 gives the largest page multiple
// below 2^63 for none.
const uint64_t kNoLimitFrom = 1ull << 62;

// A limit file: a number, or "max" for none.
bool LimitOf(const std::string &path, uint64_t &limit) {
  std::string line;
  if (!ReadFirstLine(path, line) || line.empty() || line == "max")
    return false;
  uint64_t v = 0;
  for (char c : line) {
    if (c < '0' || c > '9')
      return false;
    // Checked before multiplying: up to this bound v * 10 + 9 still fits 64 bits, so a longer
    // number is refused instead of wrapping to a small limit.
    if (v > (UINT64_MAX - 9) / 10)
      return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v >= kNoLimitFrom)
    return false;
  limit = v;
  return true;
}

} // namespace

std::vector<CgroupDir> MemoryCgroupDirs(std::string_view procCgroup,
                                        const std::vector<MountEntry> &mounts,
                                        const std::string &fsRoot) {
  std::vector<CgroupDir> dirs;
  std::string_view line;
  for (size_t pos = 0; NextLine(procCgroup, &pos, &line);) {
    size_t c1 = line.find(':');
    // Only the first two colons separate fields, so a cgroup path may hold colons of its own.
    size_t c2 = c1 == std::string_view::npos ? c1 : line.find(':', c1 + 1);
    if (c2 == std::string_view::npos)
      continue;
    std::string_view id = line.substr(0, c1), controllers = line.substr(c1 + 1, c2 - c1 - 1);
    std::string path(line.substr(c2 + 1));
    if (!path.empty() && path.back() == '\r')
      path.pop_back();
    bool v2 = id == "0" && controllers.empty();
    if ((!v2 && !ListHas(controllers, "memory")) || path.empty() || path[0] != '/')
      continue;
    for (const MountEntry &m : mounts) {
      bool fits =
          v2 ? m.fsType == "cgroup2" : m.fsType == "cgroup" && ListHas(m.superOptions, "memory");
      if (!fits || m.root.empty() || m.mountPoint.empty())
        continue;
      // the mount shows the hierarchy from its root on
      std::string rel;
      // The added "/" keeps a mount root from matching part of a name: with root "/docker",
      // "/docker/3f2a" gives "/3f2a", while "/docker2" does not fit.
      if (m.root == "/")
        rel = path;
      else if (path == m.root || path.compare(0, m.root.size() + 1, m.root + "/") == 0)
        rel = path.substr(m.root.size());
      else
        continue;
      if (rel == "/")
        rel.clear();
      // ".." would climb out of the mount
      if (rel.find("/..") != std::string::npos)
        continue;
      const std::string top = fsRoot + (m.mountPoint == "/" ? std::string() : m.mountPoint);
      // rel is empty or starts with "/", so rfind finds a slash until nothing is left: "/a/b" adds
      // top/a/b, top/a, then top itself.
      for (std::string at = rel;; at.resize(at.rfind('/'))) {
        dirs.push_back({v2, top + at});
        if (at.empty())
          break;
      }
      // The first mount that fits serves the line; a second one would list the same groups again.
      break;
    }
  }
  return dirs;
}

MemoryLimit ReadMemoryLimit(const std::vector<CgroupDir> &dirs) {
  MemoryLimit out;
  for (const CgroupDir &d : dirs) {
    uint64_t limit = 0;
    if (!LimitOf(d.path + (d.v2 ? "/memory.max" : "/memory.limit_in_bytes"), limit))
      continue;
    uint64_t usage = 0;
    // Without a readable usage the whole limit counts as room.
    if (!ReadNumberFile(d.path + (d.v2 ? "/memory.current" : "/memory.usage_in_bytes"), usage))
      usage = 0;
    uint64_t room = limit > usage ? limit - usage : 0;
    if (!out.limited) {
      out.limited = true;
      out.limit = limit;
      out.room = room;
    } else {
      // The two minimums may come from different levels: a child with limit 100 and usage 10,
      // under a parent with limit 200 and usage 180, gives limit 100 and room 20.
      out.limit = std::min(out.limit, limit);
      out.room = std::min(out.room, room);
    }
  }
  return out;
}

} // namespace dos::lx
