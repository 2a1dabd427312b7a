#pragma once

#include "cli/command.h"
#include "cli/options.h"
#include "cli/report.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

/** The largest message, cipher text or digest input taken in. */
inline constexpr std::size_t kMaxInputBytes = std::size_t{256} << 20;

/** How long an input FIFO that no program has opened for writing yet is waited for. */
inline constexpr int kPipeWriterWaitMs = 3000;

/** What a bounded read gave: the bytes, or the reason it failed (without the name; "No such file or directory"). */
struct BoundedRead
{
    std::optional<std::string> bytes;
    std::string reason;
};

/**
 * Reads a regular file, a device, a pipe or a FIFO (/dev/fd/N included), or in when path is "-", and stops as soon
 * as more than maxBytes have come, so that /dev/zero or an endless pipe costs maxBytes and no more. A FIFO without a
 * writer is waited for writerWaitMs, then refused. Folders are refused.
 */
BoundedRead ReadBounded(const std::string& path, std::istream& in, std::size_t maxBytes,
                        int writerWaitMs = kPipeWriterWaitMs);

/**
 * ReadBounded of path, or of standard input when path is empty or "-". On failure says why on io.err. what names
 * the input ("the message") for the line that says, when standard input is a terminal, what is waited for.
 */
std::optional<std::string> ReadInput(const std::string& path, CliIO& io, const std::string& what = "the input",
                                     std::size_t maxBytes = kMaxInputBytes);

/** When standard input is a terminal, says on io.err (unless -q) that what is read from it. */
void AnnounceTerminalRead(CliIO& io, const std::string& what);
