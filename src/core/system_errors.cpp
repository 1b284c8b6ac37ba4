#include "core/system_errors.hpp"

#include <cerrno>

namespace saotables {

int open_error_number(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
      return 6416;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return 6414;
    case EISDIR:
      return 6415;
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case EILSEQ:
      return 6409;
    case EMFILE:
    case ENFILE:
      return 6418;
    case ENOSPC:
    case EDQUOT:
      return 6422;
    default:
      return 6420;
  }
}

int write_error_number(int error_number) {
  switch (error_number) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // the file-size limit: as full as a quota
      return 6422;
    case EBADF:
    case EACCES:
    case EPERM:
    case EROFS:
      return 6421;
    default:
      return 6423;
  }
}

}  // namespace saotables
