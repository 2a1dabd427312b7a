#include "support/corruptingdisk.h"

#include <atomic>
#include <filesystem>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::atomic<bool> g_corrupting{false};
CorruptingDisk::Spoil g_spoil = CorruptingDisk::Spoil::Zeros;
fs::path g_folder;

bool InFolder(int fd)
{
    char link[PATH_MAX];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    return n > 0 && fs::path(std::string(link, static_cast<std::size_t>(n))).parent_path() == g_folder;
}

} // namespace

CorruptingDisk::CorruptingDisk(const std::string& folder, Spoil spoil)
{
    g_spoil = spoil;
    // /proc names a file by its real path.
    g_folder = fs::weakly_canonical(fs::absolute(folder));
    g_corrupting = true;
}

CorruptingDisk::~CorruptingDisk()
{
    g_corrupting = false;
}

// Stands in for the C library's: the writer's bytes are right, what the disk gives back is not.
extern "C" int sync_file_range(int fd, off64_t offset, off64_t nbytes, unsigned int flags)
{
    using SyncFileRange = int (*)(int, off64_t, off64_t, unsigned int);
    static const SyncFileRange next = reinterpret_cast<SyncFileRange>(dlsym(RTLD_NEXT, "sync_file_range"));
    struct stat file
    {
    };
    if (g_corrupting && g_spoil == CorruptingDisk::Spoil::OneBit && InFolder(fd) && fstat(fd, &file) == 0 &&
        file.st_size > 80) {
        char byte = 0;
        if (pread(fd, &byte, 1, 64) != 1)
            return -1;
        byte = static_cast<char>(byte ^ 1);
        if (pwrite(fd, &byte, 1, 64) != 1)
            return -1;
    } else if (g_corrupting && InFolder(fd) && fstat(fd, &file) == 0 && file.st_size > 80) {
        const std::vector<char> zeros(static_cast<std::size_t>(file.st_size - 80), '\0');
        if (pwrite(fd, zeros.data(), zeros.size(), 64) != static_cast<ssize_t>(zeros.size()))
            return -1;
    }
    return next(fd, offset, nbytes, flags);
}
