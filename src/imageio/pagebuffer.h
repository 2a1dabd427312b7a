#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// Scratch bytes of their own pages, given back to the system when the buffer goes. The save's bands come and go on
// many threads: from the allocator they would stay resident in its arenas after the encoder ends and the read-back
// would then take fresh pages beside them. Pages never written take no memory, so room for the worst case is cheap.
class PageBuffer
{
public:
    PageBuffer() = default;
    // Throws std::bad_alloc when the system gives no pages.
    explicit PageBuffer(std::size_t size) : m_size(size)
    {
        if (size == 0)
            return;
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        m_data = static_cast<uint8_t*>(p);
    }
    ~PageBuffer() { Free(); }
    PageBuffer(PageBuffer&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
    {
    }
    PageBuffer& operator=(PageBuffer&& other) noexcept
    {
        if (this != &other) {
            Free();
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    void Free() noexcept
    {
        if (m_data != nullptr)
            ::munmap(m_data, m_size);
        m_data = nullptr;
        m_size = 0;
    }

    uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};
