/*
 * Opens a path and takes the status from the descriptor, not the path, so both describe the same
 * file even if the path is replaced meanwhile.
 */
#include "files/openread.h"

#include <cerrno>

#include <fcntl.h>

OpenedForReading OpenForReading(const std::string& path)
{
    OpenedForReading opened;
    opened.fd = FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (opened.fd.get() < 0) {
        opened.error = errno;
        opened.openFailed = true;
        return opened;
    }
    if (::fstat(opened.fd.get(), &opened.status) != 0)
        opened.error = errno;
    return opened;
}
