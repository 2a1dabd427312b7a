#pragma once

#include <cstddef>

// The busy cursor for as long as a command works on a picture; a box the command shows takes it down first.
class BusyCursor
{
public:
    // For a wait of unknown length: shown at once.
    BusyCursor() { Show(); }
    // Shown only for work of about 100 ms or more: a cursor that flashes during a quick command tells nothing. The
    // window has one thread, which cannot raise a cursor 100 ms into a wait it is busy with, so the size of the work
    // stands in for its length.
    BusyCursor(std::size_t pixels, std::size_t pixelsIn100Ms)
    {
        if (pixels >= pixelsIn100Ms)
            Show();
    }
    ~BusyCursor() { Release(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    void Release();

private:
    void Show();

    bool m_set = false;
};
