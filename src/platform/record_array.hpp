#pragma once
// Records in one array in list order, for a list that only grows at its end
// and loses records only in a whole walk: the sparks. They are added by the
// emitters (the end of a RecordList after a full walk, where adding appends)
// and removed as they fade, in the particle step's walk, so the order is the
// one a RecordList would keep. In an array that walk reads memory forwards,
// which the processor fetches ahead; along the linked nodes of a RecordList
// every step waited for the next node to come from memory, a sixth of the
// whole frame of the heaviest waves.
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
    std::size_t count() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

    // Appends a zero-filled record.
    T& add() { return records_.emplace_back(); }

    // Walks every record in order, removing those for which keep(record) is
    // false; the others keep their order. keep must not add records.
    template <typename Keep>
    void sweep(Keep&& keep) {
        T* const all = records_.data();
        const std::size_t n = records_.size();
        std::size_t kept = 0;
        // In blocks: keep writes a record field by field, and moving it
        // right after would wait for each of those stores to land, so the
        // block's survivors move down only once the whole block is walked.
        for (std::size_t start = 0; start < n; start += block) {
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

    void clear() { records_.clear(); }

    T* first() { return records_.empty() ? nullptr : records_.data(); }
    const T* first() const { return records_.empty() ? nullptr : records_.data(); }

    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    iterator begin() { return records_.begin(); }
    iterator end() { return records_.end(); }
    const_iterator begin() const { return records_.begin(); }
    const_iterator end() const { return records_.end(); }

    // Position of a record in list order, or -1 when it is not in the list.
    int index_of(const T* record) const {
        for (std::size_t i = 0; i < records_.size(); ++i) {
            if (&records_[i] == record) return static_cast<int>(i);
        }
        return -1;
    }

private:
    static constexpr std::size_t block = 64;  // records walked before their survivors move
    std::vector<T> records_;
};

}  // namespace ombrast::platform
