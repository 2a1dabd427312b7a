#include "support/shrinkingfile.h"

#include <atomic>
#include <filesystem>
#include <string>

#include <dlfcn.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::atomic<bool> g_armed{false};
std::atomic<bool> g_cut{false};
std::atomic<bool> g_mapped{false};
std::string g_path;
long g_keep = 0;

bool IsTheFile(int fd)
{
    char link[PATH_MAX];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    return n > 0 && std::string(link, static_cast<std::size_t>(n)) == g_path;
}

void CutIfTheFile(int fd)
{
    if (g_armed && IsTheFile(fd) && truncate(g_path.c_str(), g_keep) == 0) {
        g_armed = false;
        g_cut = true;
    }
}

} // namespace

ShrinkingFile::ShrinkingFile(const std::string& path, long keep)
{
    g_path = fs::canonical(fs::absolute(path)).string(); // /proc names a file by its real path
    g_keep = keep;
    g_cut = false;
    g_mapped = false;
    g_armed = true;
}

ShrinkingFile::~ShrinkingFile()
{
    g_armed = false;
}

bool ShrinkingFile::cut() const
{
    return g_cut;
}

// Stand in for the C library's: the file is whole when the reader starts and shorter before it is done.
extern "C" ssize_t read(int fd, void* buffer, size_t count)
{
    using Read = ssize_t (*)(int, void*, size_t);
    static const Read next = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    if (g_armed && lseek(fd, 0, SEEK_CUR) > 0)
        CutIfTheFile(fd);
    return next(fd, buffer, count);
}

extern "C" void* mmap64(void* address, size_t length, int protection, int flags, int fd, off64_t offset)
{
    using Map = void* (*)(void*, size_t, int, int, int, off64_t);
    static const Map next = reinterpret_cast<Map>(dlsym(RTLD_NEXT, "mmap64"));
    void* mapped = next(address, length, protection, flags, fd, offset);
    if (mapped != MAP_FAILED && fd >= 0 && g_armed && IsTheFile(fd))
        g_mapped = true;
    return mapped;
}

// A reader that maps the file takes its size with the mapping; it is cut once the reader allocates its picture.
extern "C" int madvise(void* address, size_t length, int advice)
{
    using Advise = int (*)(void*, size_t, int);
    static const Advise next = reinterpret_cast<Advise>(dlsym(RTLD_NEXT, "madvise"));
    if (g_armed && g_mapped && truncate(g_path.c_str(), g_keep) == 0) {
        g_armed = false;
        g_cut = true;
    }
    return next(address, length, advice);
}
