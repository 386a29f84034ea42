// Which mounted file systems are drives, and the masking of network
// sources.
#include "drives.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace dos {

namespace {

// Mount point b lies strictly beneath mount point a.
bool IsBeneath(const std::string &a, const std::string &b) {
  if (a == "/")
    return b.size() > 1 && b[0] == '/';
  return b.size() > a.size() && b.compare(0, a.size(), a) == 0 && b[a.size()] == '/';
}

} // namespace

std::vector<DriveMount> SelectDrives(const std::vector<MountEntry> &mounts) {
  std::vector<DriveMount> drives;
  // A mount point mounted over again shows only its last (top) mount.
  // The top one is the mount that no other mount at the same point is
  // stacked on (has as its parent); the table order is no guide (it is
  // mount-id order since Linux 6.8). Among several such, the last.
  std::map<std::string, std::vector<size_t>> at;
  for (size_t i = 0; i < mounts.size(); ++i)
    at[mounts[i].mountPoint].push_back(i);
  std::map<std::string, size_t> top;
  for (const auto &[point, list] : at) {
    size_t pick = list.back();
    for (size_t i : list) {
      bool covered = false;
      for (size_t j : list)
        if (j != i && mounts[j].parentId == mounts[i].id)
          covered = true;
      if (!covered)
        pick = i;
    }
    top[point] = pick;
  }

  auto rootIt = top.find("/");
  if (rootIt == top.end())
    return drives;

  // A mount is reached through the mount that holds its mount point's
  // directory: the reached top mount of the nearest point above it. One
  // made on another mount (its parent) that a later mount above has since
  // covered can no longer be reached, nor can anything beneath it; a
  // statvfs of its path would answer for the covering file system.
  // Parents that are not in the table (the root's) prove nothing. In path
  // order (a '/' before any other character) everything beneath a point
  // follows it at once, so the reached points above the one at hand are a
  // stack.
  std::map<int, size_t> byId;
  for (size_t i = 0; i < mounts.size(); ++i)
    byId.emplace(mounts[i].id, i);
  std::vector<std::pair<std::string, size_t>> inPathOrder(top.begin(), top.end());
  std::sort(inPathOrder.begin(), inPathOrder.end(), [](const auto &a, const auto &b) {
    return std::lexicographical_compare(
        a.first.begin(), a.first.end(), b.first.begin(), b.first.end(), [](char x, char y) {
          return (x == '/' ? 0 : static_cast<unsigned char>(x) + 1) <
                 (y == '/' ? 0 : static_cast<unsigned char>(y) + 1);
        });
  });
  std::map<std::string, size_t> reached;
  std::vector<const std::pair<std::string, size_t> *> above;
  for (const auto &entry : inPathOrder) {
    const std::string &point = entry.first;
    if (point.empty() || point[0] != '/')
      continue;
    while (!above.empty() && !IsBeneath(above.back()->first, point))
      above.pop_back();
    // the bottom of the stack at this point is the one made on the holder
    size_t base = entry.second;
    for (size_t steps = at[point].size(); steps > 0; --steps) {
      auto p = byId.find(mounts[base].parentId);
      if (p == byId.end() || p->second == base || mounts[p->second].mountPoint != point)
        break;
      base = p->second;
    }
    int parentId = mounts[base].parentId;
    if (!above.empty() && byId.count(parentId) && parentId != mounts[above.back()->second].id)
      continue;
    reached[point] = entry.second;
    above.push_back(&entry);
  }
  top.swap(reached);
  const MountEntry &root = mounts[rootIt->second];

  // Every reachable mount counts here, drives or not: a FUSE file system
  // on an image file is no drive, but a stopped one holds up whatever is
  // mounted beneath it as much as a stopped server does.
  std::vector<std::string> unsurePoints;
  for (const auto &[point, index] : top)
    if (MayNotAnswerFsType(mounts[index].fsType))
      unsurePoints.push_back(point);
  auto behindRemoteOrFuse = [&](const std::string &point) {
    for (const std::string &n : unsurePoints)
      if (IsBeneath(n, point))
        return true;
    return false;
  };

  DriveMount c;
  c.mount = root;
  c.network = IsNetworkFsType(root.fsType);
  drives.push_back(c);

  // Candidates, one per file system: local ones by device number,
  // network ones by type and source. A file system also mounted as the
  // root is the root's.
  auto keyOf = [](const MountEntry &m) {
    if (IsNetworkFsType(m.fsType))
      return "n:" + m.fsType + "\n" + m.source;
    return "d:" + std::to_string(m.major) + ":" + std::to_string(m.minor);
  };
  std::map<std::string, size_t> chosen; // key -> index into mounts
  const std::string rootKey = keyOf(root);
  for (const auto &[point, index] : top) {
    const MountEntry &m = mounts[index];
    if (point == "/" || point.empty() || point[0] != '/')
      continue;
    bool network = IsNetworkFsType(m.fsType);
    if (!network) {
      std::string_view t = m.fsType;
      if (IsNeverDriveType(t))
        continue;
      bool devSource = m.source.compare(0, 5, "/dev/") == 0;
      // FUSE file systems are drives only as drivers of a disk
      if (StripFusePrefix(t).size() != t.size()) {
        if (!devSource)
          continue;
      } else if (!(devSource && m.major != 0) && !IsDiskFsType(t)) {
        continue;
      }
    }
    std::string key = keyOf(m);
    if (key == rootKey)
      continue;
    auto it = chosen.find(key);
    if (it == chosen.end()) {
      chosen[key] = index;
    } else {
      // Keep the mount of the whole file system; among equals the first
      // by mount point (the map's order).
      const MountEntry &kept = mounts[it->second];
      if (kept.root != "/" && m.root == "/")
        it->second = index;
    }
  }

  std::vector<size_t> order;
  for (const auto &[key, index] : chosen)
    order.push_back(index);
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return mounts[a].mountPoint < mounts[b].mountPoint; });
  for (size_t index : order) {
    DriveMount d;
    d.mount = mounts[index];
    d.network = IsNetworkFsType(d.mount.fsType);
    d.behindRemoteOrFuse = behindRemoteOrFuse(d.mount.mountPoint);
    drives.push_back(d);
  }
  return drives;
}

std::string MaskSourcePassword(std::string_view source) {
  std::string s(source);
  // Where the authority starts: after "scheme://" or a leading "//".
  // A scheme is a letter and letters, digits, '+', '-' or '.': a "://"
  // after a ':' or an '@' is part of a password or a path.
  size_t start = 0;
  size_t scheme = s.find("://");
  if (scheme != std::string::npos && scheme > 0 && std::isalpha(static_cast<unsigned char>(s[0])) &&
      s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") ==
          scheme)
    start = scheme + 3;
  else if (s.compare(0, 2, "//") == 0)
    start = 2;

  // The user information ends at the last '@' before the first '/' of
  // the rest; a password holding a '/' is found by the first '@' after
  // a ':' that comes before any '/'. A ':' right before a '/' ends a host
  // name ("host:/srv/a@b" is a path), and a bracketed address holds no
  // user information, so neither starts a password.
  size_t slash = s.find('/', start);
  size_t limit = slash == std::string::npos ? s.size() : slash;
  size_t at = std::string::npos;
  for (size_t i = start; i < limit; ++i)
    if (s[i] == '@')
      at = i;
  if (at == std::string::npos) {
    size_t firstAt = s.find('@', start);
    size_t colon = s.find(':', start);
    if (firstAt != std::string::npos && colon != std::string::npos && colon < firstAt &&
        (slash == std::string::npos || colon < slash) && s[start] != '[' &&
        (colon + 1 >= s.size() || s[colon + 1] != '/'))
      at = firstAt;
  }
  if (at == std::string::npos)
    return s;
  size_t colon = s.find(':', start);
  if (colon == std::string::npos || colon > at)
    return s;
  return s.substr(0, colon) + s.substr(at);
}

} // namespace dos
