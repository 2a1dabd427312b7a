#pragma once

#include "files/descriptor.h"

#include <string>

#include <sys/stat.h>

/** A file opened for reading, or the step that failed and the system's reason. */
struct OpenedForReading
{
    FileDescriptor fd;       ///< open when error is 0
    int error = 0;           ///< errno of the failed step; 0 when the file is open and its status read
    bool openFailed = false; ///< with error: the open itself failed, not the status after it
    struct stat status = {}; ///< valid when error is 0

    bool isRegular() const { return error == 0 && S_ISREG(status.st_mode); }
    bool isFolder() const { return error == 0 && S_ISDIR(status.st_mode); }
    bool isFifo() const { return error == 0 && S_ISFIFO(status.st_mode); }
};

/**
 * Opens path read-only (close on exec) and reads its status, without waiting: a FIFO no program writes to would
 * otherwise hold the open for ever. The descriptor stays non-blocking; a regular file reads the same either way.
 */
[[nodiscard]] OpenedForReading OpenForReading(const std::string& path);
