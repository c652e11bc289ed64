#include "platform/iostat.h"

#include <cerrno>

namespace platform::iostat {

int from_errno(int err) {
    switch (err) {
        case 0:
            return SYSTEM_ERROR;  // a failure without a reason is still a failure
        case ENOENT:
            return NO_SUCH_FILE;  // the caller tells a missing directory apart
        case ENOTDIR:
        case ELOOP:
            return PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
            return READ_ONLY;
        case EISDIR:
            return IS_DIRECTORY;
        case ENOSPC:
        case EDQUOT:
            return DISK_FULL;
        case EFBIG:
            return FILE_SIZE_LIMIT;  // the process's limit, not the disk
        case EMFILE:
        case ENFILE:
            return TOO_MANY_FILES;
        case EEXIST:
            return ALREADY_EXISTS;
        case ENAMETOOLONG:
            return BAD_NAME;
        case ETXTBSY:
        case EWOULDBLOCK:
#if EAGAIN != EWOULDBLOCK
        case EAGAIN:
#endif
            return IN_USE;
        default:
            return SYSTEM_ERROR;
    }
}

}  // namespace platform::iostat
