#pragma once
// Records in one array in list order, for a list that only grows at its end
// and loses records only in a whole walk: the sparks. They are added by the
// emitters (the end of a RecordList after a full walk, where adding appends)
// and removed as they fade, in the particle step's walk, so the order is the
// one a RecordList would keep. In an array that walk reads memory forwards,
// which the processor fetches ahead; along the linked nodes of a RecordList
// every step waited for the next node to come from memory, an eighth of the
// whole frame of the heaviest waves. Sparks mostly fade oldest first, so the
// live records start where the first survivor of the last walk stood.
//
// Unlike a RecordList's, a record's address holds only until the next add()
// or sweep(): nothing may keep pointing at one. Once the array has reached
// its size, nothing more is allocated.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace ombrast::platform {

template <typename T>
class RecordArray {
    static_assert(std::is_default_constructible_v<T> && std::is_trivially_copyable_v<T>);

public:
    std::size_t count() const { return records_.size() - head_; }
    bool empty() const { return count() == 0; }

    // Appends a zero-filled record.
    T& add() {
        // The room the oldest records left at the front is taken back
        // before the array would grow, once it is a fair part of it.
        if (head_ > 0 && records_.size() == records_.capacity() && head_ * 4 >= count()) compact();
        return records_.emplace_back();
    }

    // Walks every record in order, removing those for which keep(record) is
    // false; the others keep their order. keep must not add records.
    template <typename Keep>
    void sweep(Keep&& keep) {
        T* const all = records_.data();
        const std::size_t n = records_.size();
        // The oldest leave first: the start moves past them and nothing moves.
        std::size_t first = head_;
        while (first < n && !keep(all[first])) ++first;
        if (first == n) {
            clear();
            return;
        }
        head_ = first;
        std::size_t kept = first + 1;
        // Then in blocks: keep writes a record field by field, and moving it
        // right after would wait for each of those stores to land, so the
        // block's survivors move down only once the whole block is walked.
        for (std::size_t start = first + 1; start < n; start += block) {
            const std::size_t end = std::min(n, start + block);
            std::uint64_t alive = 0;
            for (std::size_t i = start; i < end; ++i) {
                if (keep(all[i])) alive |= std::uint64_t{1} << (i - start);
            }
            if (kept == start && alive == (~std::uint64_t{0} >> (block - (end - start)))) {
                kept = end;  // all stay where they are
                continue;
            }
            for (; alive != 0; alive &= alive - 1) {
                all[kept++] = all[start + static_cast<std::size_t>(__builtin_ctzll(alive))];
            }
        }
        records_.resize(kept);
    }

    void clear() {
        records_.clear();
        head_ = 0;
    }

    T* first() { return empty() ? nullptr : begin(); }
    const T* first() const { return empty() ? nullptr : begin(); }

    using iterator = T*;
    using const_iterator = const T*;
    iterator begin() { return records_.data() + head_; }
    iterator end() { return records_.data() + records_.size(); }
    const_iterator begin() const { return records_.data() + head_; }
    const_iterator end() const { return records_.data() + records_.size(); }

    // Position of a record in list order, or -1 when it is not in the list.
    int index_of(const T* record) const {
        for (const T* r = begin(); r != end(); ++r) {
            if (r == record) return static_cast<int>(r - begin());
        }
        return -1;
    }

private:
    // The live records moved to the array's start.
    void compact() {
        std::copy(records_.begin() + static_cast<std::ptrdiff_t>(head_), records_.end(), records_.begin());
        records_.resize(count());
        head_ = 0;
    }

    static constexpr std::size_t block = 64;  // records walked before their survivors move
    std::vector<T> records_;
    std::size_t head_ = 0;  // the first live record; those before it have left
};

}  // namespace ombrast::platform
