/*
 * Sorts errno values into the program's error numbers, with one switch for opening and one for
 * writing, since the same errno can need a different number: EACCES gives 6414 on opening but 6421
 * on writing.
 */
#include "core/system_errors.hpp"

#include <cerrno>

#include "core/run_error.hpp"

namespace saotables {

int open_error_number(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
      return kErrorFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return kErrorAccessNotAllowed;
    case EISDIR:
      return kErrorIsDirectory;
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case EILSEQ:
      return kErrorIllegalFileName;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    // Opening can run out of space too, when it has to create the file.
    case ENOSPC:
    case EDQUOT:
      return kErrorNoSpace;
    default:
      return kErrorFileSystem;
  }
}

int write_error_number(int error_number) {
  switch (error_number) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // the file-size limit: as full as a quota
      return kErrorNoSpace;
    // write(2) also gives EBADF for a descriptor not open for writing.
    case EBADF:
    case EACCES:
    case EPERM:
    case EROFS:
      return kErrorReadOnly;
    default:
      return kErrorWrite;
  }
}

}  // namespace saotables
