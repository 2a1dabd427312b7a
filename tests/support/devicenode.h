#pragma once

#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// A character device for a save to refuse. As root, who could replace the system's /dev/null, a null device of the
// test's own in folder, so that a save that wrongly followed a link replaces only that; otherwise /dev/null, which
// only root may replace. Empty when root may not make a device node here.
inline std::string DeviceNodeFor(const std::string& folder)
{
    if (geteuid() != 0)
        return "/dev/null";
    const std::string node = folder + "/null-device";
    return ::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? node : std::string();
}
