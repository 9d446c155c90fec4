#pragma once
// A doubly linked list of plain records with a current position, the list the
// game keeps its entities, shots and particles in.
//
// Invariants the game relies on:
// - a record's address is stable from add() until it is removed, so other
//   records may point at it (a snake head at its segments, held_ball);
// - add() inserts a zero-filled record after the current one (at the front when
//   there is none) and makes it current; after a full walk the last record is
//   current, so adding appends;
// - remove_current() makes the record before it current (or moves before the
//   first), so the next next() continues the walk with the record that followed.
// Nodes are recycled through a free list, so a list that has reached its size
// allocates nothing more. The free list hands nodes out in the order they came
// back, and nodes sit in large chunks each on its own cache line, so a list
// that grows at its end and loses its oldest records (shots) keeps
// walking memory mostly forwards, where the processor can fetch ahead.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace ombrast::platform {

template <typename T>
class RecordList {
    static_assert(std::is_default_constructible_v<T>);

    struct alignas(64) Node {
        T record{};
        Node* prev = nullptr;
        Node* next = nullptr;
    };

public:
    RecordList() = default;
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    std::size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Inserts a zero-filled record after the current one and makes it current.
    T& add() {
        Node* node = take_node();
        if (current_ == nullptr) {
            node->next = head_;
            if (head_ != nullptr) head_->prev = node;
            head_ = node;
            if (tail_ == nullptr) tail_ = node;
        } else {
            node->prev = current_;
            node->next = current_->next;
            if (current_->next != nullptr) current_->next->prev = node;
            else tail_ = node;
            current_->next = node;
        }
        current_ = node;
        ++count_;
        return node->record;
    }

    // Moves before the first record.
    void reset() {
        current_ = nullptr;
        before_first_ = true;
    }

    // Advances and returns the new current record, or nullptr at the end
    // (the last record then stays current).
    T* next() {
        Node* candidate = before_first_ ? head_ : (current_ != nullptr ? current_->next : nullptr);
        if (candidate == nullptr) return nullptr;
        current_ = candidate;
        before_first_ = false;
        return &candidate->record;
    }

    T* current() { return current_ != nullptr ? &current_->record : nullptr; }

    // Makes the given record (which must belong to this list) current.
    void set_current(T& record) {
        current_ = node_of(&record);
        before_first_ = false;
    }

    // Walks every record in order, removing those for which keep(record) is
    // false, and ends as a walk with next() and remove_current() would: the
    // last record current. keep must not add or remove records itself. The
    // next record is fetched into the cache before keep runs, so that its
    // fetch overlaps the work on this one: once drawing has pushed the list
    // out of the cache, waiting for each record in turn cost more than
    // everything else the particle step does.
    template <typename Keep>
    void sweep(Keep&& keep) {
        for (Node* node = head_; node != nullptr;) {
            Node* const following = node->next;
            if (following != nullptr) __builtin_prefetch(following, 1);
            if (!keep(node->record)) unlink(node);
            node = following;
        }
        current_ = tail_;
        before_first_ = (tail_ == nullptr);
    }

    // Removes the current record; the one before it becomes current.
    void remove_current() {
        Node* node = current_;
        if (node == nullptr) return;
        current_ = node->prev;
        before_first_ = (current_ == nullptr);
        unlink(node);
    }

    // Empties the list; every node goes back to the free list.
    void clear() {
        while (head_ != nullptr) {
            Node* node = head_;
            head_ = node->next;
            give_back(node);
        }
        tail_ = current_ = nullptr;
        before_first_ = true;
        count_ = 0;
    }

    T* first() { return head_ != nullptr ? &head_->record : nullptr; }
    const T* first() const { return head_ != nullptr ? &head_->record : nullptr; }

    // Iteration in list order that leaves the current position alone.
    template <typename Record, typename NodeT>
    class Iter {
    public:
        explicit Iter(NodeT* n) : node_(n) {}
        Record& operator*() const { return node_->record; }
        Record* operator->() const { return &node_->record; }
        Iter& operator++() {
            node_ = node_->next;
            return *this;
        }
        bool operator==(const Iter& o) const { return node_ == o.node_; }
        bool operator!=(const Iter& o) const { return node_ != o.node_; }

    private:
        NodeT* node_;
    };
    using iterator = Iter<T, Node>;
    using const_iterator = Iter<const T, const Node>;
    iterator begin() { return iterator(head_); }
    iterator end() { return iterator(nullptr); }
    const_iterator begin() const { return const_iterator(head_); }
    const_iterator end() const { return const_iterator(nullptr); }

    // Position of a record in list order, or -1 when it is not in the list.
    int index_of(const T* record) const {
        int i = 0;
        for (const Node* n = head_; n != nullptr; n = n->next, ++i) {
            if (&n->record == record) return i;
        }
        return -1;
    }

private:
    // The record is the first member of a standard-layout node, so the two
    // addresses are interconvertible.
    static Node* node_of(T* record) {
        static_assert(std::is_standard_layout_v<Node>);
        return reinterpret_cast<Node*>(record);
    }

    Node* take_node() {
        Node* node;
        if (free_ != nullptr) {
            node = free_;
            free_ = node->next;
            if (free_ == nullptr) free_tail_ = nullptr;
        } else {
            if (chunks_.empty() || used_in_chunk_ == chunk_nodes) {
                chunks_.push_back(std::make_unique<Node[]>(chunk_nodes));
                used_in_chunk_ = 0;
            }
            node = &chunks_.back()[used_in_chunk_++];
        }
        node->record = T{};
        node->prev = node->next = nullptr;
        return node;
    }

    void unlink(Node* node) {
        if (node->prev != nullptr) node->prev->next = node->next;
        else head_ = node->next;
        if (node->next != nullptr) node->next->prev = node->prev;
        else tail_ = node->prev;
        --count_;
        give_back(node);
    }

    void give_back(Node* node) {
        node->prev = nullptr;
        node->next = nullptr;
        if (free_tail_ != nullptr) free_tail_->next = node;
        else free_ = node;
        free_tail_ = node;
    }

    static constexpr std::size_t chunk_nodes = 256;
    std::vector<std::unique_ptr<Node[]>> chunks_;  // chunks never move
    std::size_t used_in_chunk_ = 0;                // nodes of the last chunk handed out
    Node* free_tail_ = nullptr;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    Node* current_ = nullptr;
    Node* free_ = nullptr;
    bool before_first_ = true;
    std::size_t count_ = 0;
};

}  // namespace ombrast::platform
