// The scripted control-program host: answers from what the test set up and
// records every call.
#include "scripted_host.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "dos/linux/files.h"

// ---- system values and device configuration --------------------------------
void ScriptedHost::SetSysValue(ULONG index, uint64_t value) {
  sys_[index] = {NO_ERROR, value};
}
void ScriptedHost::FailSysValue(ULONG index, APIRET rc) {
  // The 0 is only a filler: SysValue hands a value out only when the stored code is NO_ERROR.
  sys_[index] = {rc, 0};
}
void ScriptedHost::SetDevConfig(ULONG item, uint8_t value) {
  dev_[item] = {NO_ERROR, value};
}
void ScriptedHost::FailDevConfig(ULONG item, APIRET rc) {
  dev_[item] = {rc, 0};
}

APIRET ScriptedHost::SysValue(ULONG index, uint64_t &value) {
  Call c{Op::SysValue};
  c.id = index;
  auto it = sys_.find(index);
  // An index without a script must not reach it->second, so the end test picks the code first. It
  // also guarantees that the iterator is valid whenever the code is NO_ERROR.
  c.rc = it == sys_.end() ? ERROR_INVALID_PARAMETER : it->second.rc;
  if (c.rc == NO_ERROR)
    value = it->second.value;
  log_.push_back(c);
  return c.rc;
}

APIRET ScriptedHost::DevConfig(ULONG item, uint8_t &value) {
  Call c{Op::DevConfig};
  c.id = item;
  auto it = dev_.find(item);
  c.rc = it == dev_.end() ? ERROR_INVALID_PARAMETER : it->second.rc;
  // On failure the caller's variable keeps what it held. The narrowing cast loses nothing, because
  // SetDevConfig takes a uint8_t.
  if (c.rc == NO_ERROR)
    value = static_cast<uint8_t>(it->second.value);
  log_.push_back(c);
  return c.rc;
}

// ---- drives ------------------------------------------------------------------
ScriptedHost::Drive &ScriptedHost::drive(ULONG number) {
  // Even a bare look creates the entry, and DriveThere counts entries. After drive(4), opening
  // "D:\X" therefore fails with ERROR_FILE_NOT_FOUND instead of ERROR_INVALID_DRIVE.
  return drives_[number];
}

ScriptedHost::Drive &ScriptedHost::AddLocalDrive(ULONG number, const std::string &label,
                                                 const std::string &fsdName,
                                                 uint64_t sectorsPerUnit, uint32_t bytesPerSector,
                                                 uint64_t units, uint64_t unitsAvail,
                                                 uint32_t serial) {
  Drive &d = drives_[number];
  // A new entry starts with all three codes failing, and an existing one may carry codes set by
  // hand, so all three are set here.
  d.allocRc = d.volumeRc = d.attachRc = NO_ERROR;
  d.alloc = dos::FsAlloc{};
  d.alloc.sectorsPerUnit = sectorsPerUnit;
  d.alloc.bytesPerSector = bytesPerSector;
  d.alloc.units = units;
  d.alloc.unitsAvail = unitsAvail;
  d.volume.serial = serial;
  d.volume.label = label;
  // Starting from an empty attach record drops the remote name that an earlier AddRemoteDrive may
  // have left in fsaData.
  d.attach = dos::FsAttach{};
  d.attach.type = FSAT_LOCALDRV;
  // a file system without a letter has no device name
  if (number <= 26)
    d.attach.name = std::string(1, static_cast<char>('A' + number - 1)) + ":";
  d.attach.fsdName = fsdName;
  return d;
}

ScriptedHost::Drive &ScriptedHost::AddRemoteDrive(ULONG number, const std::string &label,
                                                  const std::string &fsdName,
                                                  const std::string &remoteName,
                                                  uint64_t sectorsPerUnit, uint32_t bytesPerSector,
                                                  uint64_t units, uint64_t unitsAvail,
                                                  uint32_t serial) {
  Drive &d = AddLocalDrive(number, label, fsdName, sectorsPerUnit, bytesPerSector, units,
                           unitsAvail, serial);
  // These two fields must be set after AddLocalDrive, which resets the whole attach record.
  d.attach.type = FSAT_REMOTEDRV;
  d.attach.fsaData = remoteName;
  return d;
}

template <class T>
APIRET ScriptedHost::DriveQuery(Op op, ULONG number, APIRET Drive::*rc, T Drive::*value, T &out) {
  // One body serves the three drive queries: the member pointers choose which result code and
  // which record of the Drive are used, so each query can fail independently of the others.
  Call c{op};
  c.id = number;
  auto it = drives_.find(number);
  c.rc = it == drives_.end() ? ERROR_INVALID_DRIVE : it->second.*rc;
  if (c.rc == NO_ERROR)
    out = it->second.*value;
  log_.push_back(c);
  return c.rc;
}

APIRET ScriptedHost::DriveAlloc(ULONG number, dos::FsAlloc &out) {
  return DriveQuery(Op::DriveAlloc, number, &Drive::allocRc, &Drive::alloc, out);
}

APIRET ScriptedHost::DriveVolume(ULONG number, dos::FsVolume &out) {
  return DriveQuery(Op::DriveVolume, number, &Drive::volumeRc, &Drive::volume, out);
}

APIRET ScriptedHost::DriveAttach(ULONG number, dos::FsAttach &out) {
  return DriveQuery(Op::DriveAttach, number, &Drive::attachRc, &Drive::attach, out);
}

// ---- files -------------------------------------------------------------------
namespace {

std::string Upper(const std::string &s) {
  std::string k = s;
  // The lambda takes an unsigned char because std::toupper is undefined for negative values, which
  // a plain char above 127 may have.
  std::transform(k.begin(), k.end(), k.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  return k;
}

// A path read as the Linux host reads it, with the components in capitals
// (the script's names match whatever their case).
APIRET ParsePath(const std::string &path, ULONG &drive, std::vector<std::string> &parts) {
  APIRET rc = dos::ParseDosPath(path, drive, parts);
  for (std::string &c : parts)
    c = Upper(c);
  return rc;
}

// Joins the first n components only, so a caller can also name a parent directory. Drive 3 with
// {"DIR", "NAME"} gives "C:\DIR" for n = 1 and "C:" for n = 0; a root has no trailing backslash,
// and IsDirectory relies on that length of 2.
std::string JoinKey(ULONG drive, const std::vector<std::string> &parts, size_t n) {
  std::string k(1, static_cast<char>('A' + drive - 1));
  k += ":";
  for (size_t i = 0; i < n; ++i)
    k += "\\" + parts[i];
  return k;
}

} // namespace

std::string ScriptedHost::Key(const std::string &path) {
  ULONG drive = 0;
  std::vector<std::string> parts;
  // A path that cannot be parsed still gets a usable key for AddFile, file and RemoveFile, but
  // FileOpen reports the parse error before it looks at any key.
  if (ParsePath(path, drive, parts) != NO_ERROR)
    return Upper(path);
  return JoinKey(drive, parts, parts.size());
}

bool ScriptedHost::AnyFileUnder(const std::string &key) const {
  // The added backslash keeps "C:\DIR" from matching a file such as "C:\DIRECT\X".
  std::string below = key + "\\";
  // The map is sorted, so keys sharing a prefix stand together and the first key not below it
  // settles the question.
  auto it = files_.lower_bound(below);
  return it != files_.end() && it->first.compare(0, below.size(), below) == 0;
}

bool ScriptedHost::IsDirectory(const std::string &key) const {
  return key.size() == 2 || AnyFileUnder(key); // a drive's root, or a file's directory
}

bool ScriptedHost::DriveThere(ULONG number) const {
  return number == 3 || drives_.count(number) != 0 ||
         AnyFileUnder(std::string(1, static_cast<char>('A' + number - 1)) + ":");
}

ScriptedHost::File &ScriptedHost::AddFile(const std::string &path, const std::string &bytes) {
  File &f = files_[Key(path)];
  // Adding a path again also clears its scripted failures and read limits.
  f = File{};
  f.bytes = bytes;
  return f;
}

ScriptedHost::File &ScriptedHost::file(const std::string &path) {
  auto it = files_.find(Key(path));
  // Unlike drive(), this never creates an entry, so a misspelt path in a test throws at once.
  if (it == files_.end())
    throw std::out_of_range("ScriptedHost: no file " + path);
  return it->second;
}

void ScriptedHost::RemoveFile(const std::string &path) {
  // Close the file's handles first: FileRead and FileSeek look the file up with at(), which throws
  // when the key is missing.
  files_.erase(Key(path));
}

APIRET ScriptedHost::FileOpen(const std::string &path, ULONG openFlags, ULONG openMode,
                              HFILE &handle) {
  Call c{Op::Open};
  c.path = path;
  c.openFlags = openFlags;
  c.openMode = openMode;
  ULONG drive = 0;
  std::vector<std::string> parts;
  c.rc = ParsePath(path, drive, parts);
  // The checks run in a fixed order and the first failure stands, so with the handle table full
  // even a missing file gives ERROR_TOO_MANY_OPEN_FILES.
  if (c.rc == NO_ERROR && !DriveThere(drive))
    c.rc = ERROR_INVALID_DRIVE;
  if (c.rc == NO_ERROR && open_.size() >= dos::kMaxOpenFiles)
    c.rc = ERROR_TOO_MANY_OPEN_FILES;
  auto it = files_.end();
  if (c.rc == NO_ERROR) {
    // With only "C:\DIR\A" scripted, "C:\DIR" is denied, "C:\DIR\B" is a missing file and
    // "C:\NO\B" a missing path. For a root, parts is empty, but the directory test catches it
    // before parts.size() - 1 is evaluated.
    std::string key = JoinKey(drive, parts, parts.size());
    it = files_.find(key);
    if (it != files_.end())
      c.rc = it->second.openRc;
    else if (IsDirectory(key))
      c.rc = ERROR_ACCESS_DENIED; // a directory is no file
    else if (!IsDirectory(JoinKey(drive, parts, parts.size() - 1)))
      c.rc = ERROR_PATH_NOT_FOUND;
    else
      c.rc = ERROR_FILE_NOT_FOUND;
  }
  if (c.rc == NO_ERROR) {
    // Handle numbers only count up, so a closed handle is not soon mistaken for a newer one.
    handle = nextHandle_++;
    open_[handle] = OpenFile{it->first, path};
    c.id = static_cast<ULONG>(handle);
  }
  log_.push_back(c);
  return c.rc;
}

APIRET ScriptedHost::FileRead(HFILE handle, void *buf, ULONG cb, ULONG &actual) {
  Call c{Op::Read};
  c.id = static_cast<ULONG>(handle);
  c.cb = cb;
  auto it = open_.find(handle);
  if (it == open_.end()) {
    c.rc = ERROR_INVALID_HANDLE;
    log_.push_back(c);
    return c.rc;
  }
  OpenFile &of = it->second;
  const File &f = files_.at(of.key);
  c.path = of.path;
  c.offset = of.pos;
  // Counted before the failure test, so a failing read uses up its number and its readSizes entry.
  // With failReadAt = 2 the third read succeeds, from the position where the second failed.
  of.reads++;
  if (f.failReadAt != 0 && of.reads == f.failReadAt) {
    c.rc = f.readRc;
    log_.push_back(c);
    return c.rc;
  }
  uint64_t size = f.bytes.size();
  // A seek may leave the position past the end; the test then yields 0 bytes instead of letting
  // the unsigned subtraction wrap. With 100 bytes, position 90 and cb 50, n is 10.
  uint64_t n = of.pos >= size ? 0 : std::min<uint64_t>(cb, size - of.pos);
  if (f.maxRead != 0)
    n = std::min<uint64_t>(n, f.maxRead);
  if (of.reads <= f.readSizes.size())
    n = std::min<uint64_t>(n, f.readSizes[of.reads - 1]);
  if (n > 0)
    std::memcpy(buf, f.bytes.data() + of.pos, n);
  of.pos += n;
  actual = static_cast<ULONG>(n);
  c.actual = actual;
  log_.push_back(c);
  return NO_ERROR;
}

APIRET ScriptedHost::FileSeek(HFILE handle, int64_t distance, ULONG method, uint64_t &newPos) {
  Call c{Op::Seek};
  c.id = static_cast<ULONG>(handle);
  c.distance = distance;
  c.method = method;
  auto it = open_.find(handle);
  if (it == open_.end()) {
    c.rc = ERROR_INVALID_HANDLE;
    log_.push_back(c);
    return c.rc;
  }
  OpenFile &of = it->second;
  const File &f = files_.at(of.key);
  c.path = of.path;
  of.seeks++;
  if (f.failSeekAt != 0 && of.seeks == f.failSeekAt) {
    c.rc = f.seekRc;
    log_.push_back(c);
    return c.rc;
  }
  int64_t base = 0;
  if (method == FILE_CURRENT)
    base = static_cast<int64_t>(of.pos);
  else if (method == FILE_END)
    base = static_cast<int64_t>(f.bytes.size());
  else if (method != FILE_BEGIN)
    c.rc = ERROR_INVALID_FUNCTION;
  // For a 100-byte file, FILE_END with -30 gives 70, while -101 gives -1 and fails. A failed seek
  // leaves both the position and newPos alone.
  if (c.rc == NO_ERROR && base + distance < 0)
    c.rc = ERROR_NEGATIVE_SEEK;
  if (c.rc == NO_ERROR) {
    of.pos = static_cast<uint64_t>(base + distance);
    newPos = of.pos;
    c.offset = of.pos;
  }
  log_.push_back(c);
  return c.rc;
}

APIRET ScriptedHost::FileClose(HFILE handle) {
  Call c{Op::Close};
  c.id = static_cast<ULONG>(handle);
  auto it = open_.find(handle);
  if (it == open_.end()) {
    c.rc = ERROR_INVALID_HANDLE;
  } else {
    // The path is copied before erase destroys the entry that holds it.
    c.path = it->second.path;
    open_.erase(it);
  }
  log_.push_back(c);
  return c.rc;
}

// ---- the call log ------------------------------------------------------------
std::vector<ScriptedHost::Call> ScriptedHost::CallsOf(Op op) const {
  std::vector<Call> out;
  for (const Call &c : log_)
    if (c.op == op)
      out.push_back(c);
  return out;
}

std::vector<uint64_t> ScriptedHost::ReadOffsets(const std::string &path) const {
  std::vector<uint64_t> out;
  std::string key = Key(path);
  // Comparing keys lets the caller spell the path differently from the open. A read at the end
  // that returned 0 bytes also counts: reading 100 bytes and then nothing gives {0, 100}.
  for (const Call &c : log_)
    if (c.op == Op::Read && c.rc == NO_ERROR && Key(c.path) == key)
      out.push_back(c.offset);
  return out;
}

std::vector<ULONG> ScriptedHost::IdsOf(Op op) const {
  // Failed calls are included; a failed Open contributes 0, since it got no handle.
  std::vector<ULONG> out;
  for (const Call &c : log_)
    if (c.op == op)
      out.push_back(c.id);
  return out;
}
