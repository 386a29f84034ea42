// The one place where a Linux errno becomes a return code.
#include "errors.h"

#include <cerrno>

namespace dos {

APIRET ApiretFromErrno(int err) {
  switch (err) {
  case 0:
    return NO_ERROR;
  case ENOENT:
    return ERROR_FILE_NOT_FOUND;
  // FileTable::Open turns ENOENT into ENOTDIR for a component before the last, so a missing
  // directory ends here and a missing file above.
  case ENOTDIR:
  case ELOOP:
  case EXDEV: // the path leaves the drive's file system
    return ERROR_PATH_NOT_FOUND;
  case EACCES:
  case EPERM:
  // FileTable::Open also sets EISDIR itself for whatever is not a regular file, devices and pipes
  // included.
  case EISDIR:
    return ERROR_ACCESS_DENIED;
  case EMFILE:
  case ENFILE:
    return ERROR_TOO_MANY_OPEN_FILES;
  case ENOMEM:
    return ERROR_NOT_ENOUGH_MEMORY;
  case EBADF:
    return ERROR_INVALID_HANDLE;
  case EINVAL:
    return ERROR_INVALID_PARAMETER;
  case ENAMETOOLONG:
    return ERROR_FILENAME_EXCED_RANGE;
  case EIO:
    return ERROR_READ_FAULT;
  case EROFS:
    return ERROR_WRITE_PROTECT;
  case ENOMEDIUM:
  case ENOTCONN:
  case ETIMEDOUT:
  case EHOSTDOWN:
  case EHOSTUNREACH:
  case ESTALE:
  case ENODEV:
  case ENXIO:
    return ERROR_NOT_READY;
  case ENETDOWN:
  case ENETUNREACH:
  case ECONNREFUSED:
  case ECONNRESET:
    return ERROR_BAD_NETPATH;
  case ENOSYS:
  // ENOTSUP has the same value on Linux; a case of its own would not compile.
  case EOPNOTSUPP:
    return ERROR_NOT_SUPPORTED;
  case ETXTBSY:
  case EBUSY:
    return ERROR_SHARING_VIOLATION;
  default:
    return ERROR_INVALID_FUNCTION;
  }
}

} // namespace dos
