#pragma once
// The few large arrays that drawing reaches all over: the frame and the ring
// of kept turns. The frame's rows lie a page and a cache line apart, so a
// spark's eight rows touch eight pages and a wave's sparks every one of the
// frame's 780: in pages of 4 KB they need more address translations than the
// processor keeps at hand, and sparks wait for them. A large buffer starts on
// a 2 MB boundary and, where the system offers it, asks for pages of 2 MB
// (the frame then takes two); elsewhere it is plain memory that works the same.

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace ombrast::platform {

// Memory for bytes, aligned to 64 bytes, and to 2 MB in huge pages where it
// is at least a megabyte; given back by free_large with the same bytes.
void* allocate_large(std::size_t bytes);
void free_large(void* p, std::size_t bytes);

// A fixed number of elements, filled when made; moves, but is not copied.
template <class T>
class LargeBuffer {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    LargeBuffer() = default;
    LargeBuffer(std::size_t count, T fill) : data_(static_cast<T*>(allocate_large(count * sizeof(T)))), size_(count) {
        std::fill(begin(), end(), fill);
    }
    LargeBuffer(LargeBuffer&& o) noexcept : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
    LargeBuffer& operator=(LargeBuffer&& o) noexcept {
        if (this != &o) {
            release();
            data_ = std::exchange(o.data_, nullptr);
            size_ = std::exchange(o.size_, 0);
        }
        return *this;
    }
    ~LargeBuffer() { release(); }

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }

private:
    void release() {
        if (data_ != nullptr) free_large(data_, size_ * sizeof(T));
        data_ = nullptr;
        size_ = 0;
    }
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace ombrast::platform
