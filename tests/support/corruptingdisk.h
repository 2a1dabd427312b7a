#pragma once

#include <string>

// A disk that keeps other bytes than it was given, for the tests of a save's read-back check. A program that
// compiles corruptingdisk.cpp supplies its own sync_file_range, which a save calls once the file is complete and
// before the check reads it back; while a CorruptingDisk lives, a file of its folder has every byte from the 64th
// to the last 16 zeroed there (past the PNG signature and header and the BMP headers), or with OneBit only the lowest
// bit of byte 64 flipped (in a BMP, a sample of the bottom row's fourth pixel: far from where Naive hides).
class CorruptingDisk
{
public:
    enum class Spoil { Zeros, OneBit };
    explicit CorruptingDisk(const std::string& folder, Spoil spoil = Spoil::Zeros);
    ~CorruptingDisk();
    CorruptingDisk(const CorruptingDisk&) = delete;
    CorruptingDisk& operator=(const CorruptingDisk&) = delete;
};
