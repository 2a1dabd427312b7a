#pragma once

#include <string>

// A file that another program cuts short while it is read, at a point the test controls instead of a race. A program
// that compiles shrinkingfile.cpp supplies its own read, mmap64 and madvise; while a ShrinkingFile lives, the named
// file is cut to keep bytes the first time it is read from past its start, or, once it is mapped, when the reader
// next advises the kernel on memory (as the picture's words are allocated, after the mapping's size was taken).
class ShrinkingFile
{
public:
    ShrinkingFile(const std::string& path, long keep);
    ~ShrinkingFile();
    ShrinkingFile(const ShrinkingFile&) = delete;
    ShrinkingFile& operator=(const ShrinkingFile&) = delete;

    bool cut() const; // the file has been cut
};
