// json98::Json: the dynamic value every game event carries as its payload (a number, a flag,
// a text, a list or an object of named members such as "x", "y", "size", "dt", "score").
//
// Plain value semantics: every copy is deep and independent; the only shared thing is the
// static Null answer `nul_json` of a read-only lookup that misses. It deliberately has no text
// form (no parser, no writer) and no kind checks in its accessors: receivers read members they
// know, and a missing member reads as Null (number 0, flag false, empty text).
// Main thread only, like the event bus that moves it around; the member map's nodes are
// recycled (per thread) rather than freed, so copying a payload costs no heap allocation once
// the game is running.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace json98 {

namespace detail {

// Recycles the nodes of the member maps. The bus copies a payload once per receiver and the game
// layer relays every event, so one event used to cost tens of heap allocations; with this, a
// member node freed by one copy is reused by the next. Each thread keeps its own list (at most
// kMaxFree nodes per node type); the list is released when the thread ends, and a node freed
// after that goes straight back to the heap. Stateless: every allocator compares equal, so
// copies, swaps and moves of maps behave exactly as with the standard allocator.
template <class T> class MemberAllocator {
public:
    using value_type = T;
    static constexpr std::size_t kMaxFree = 1024;

    MemberAllocator() = default;
    template <class U> MemberAllocator(const MemberAllocator<U>&) noexcept {}

    // One node from the list (or the heap); arrays always come from the heap.
    T* allocate(std::size_t n);
    // Keeps one node for reuse while the list has room; anything else goes back to the heap.
    void deallocate(T* p, std::size_t n) noexcept;

    friend bool operator==(const MemberAllocator&, const MemberAllocator&) { return true; }

private:
    struct Block {
        Block* next;
    };
    // Empties the list when the thread ends and closes it for the rest of the thread's exit.
    struct Drain {
        ~Drain();
    };
    // Trivially destructible, so they stay usable after Drain has run.
    static thread_local Block* free_;
    static thread_local std::size_t count_;
    static thread_local bool closed_;
};

} // namespace detail

class Json {
public:
    // Kind numbering is fixed: payload readers and reports depend on it.
    enum Kind { Null = 0, Int = 1, Double = 2, Bool = 3, String = 4, Array = 5, Object = 6 };

    using array = std::vector<Json>;
    using object = std::map<std::string, Json, std::less<std::string>,
                            detail::MemberAllocator<std::pair<const std::string, Json>>>;

    // The shared Null answer of a read-only lookup that finds nothing; never modified.
    static const Json nul_json;

    // Null: number 0, empty text, no items, no members.
    Json();
    // Int: the integer is kept as a double (7 stores 7.0).
    Json(int value);
    Json(double value);
    Json(bool value);
    Json(const std::string& value);
    // Text literals are String, never Bool (a pointer would otherwise convert to bool).
    Json(const char* value);
    Json(const array& items);
    Json(const object& members);
    // Starts as Json() and then assigns from `other` (so only the source kind's payload moves).
    Json(const Json& other);
    // Takes over the source kind's payload only, like a copy would carry it, without copying
    // (the bus relays a payload it no longer needs); the source is left to be destroyed.
    Json(Json&& other) noexcept;
    virtual ~Json();

    // Takes the source's kind and copies only that kind's payload (deep for Array and Object);
    // storage of the other kinds stays as it was, unreachable through the new kind's accessors.
    Json& operator=(const Json& other);

    Kind kind() const { return kind_; }

    // Read-only member lookup: the member, or `nul_json` when absent or not an object.
    const Json& operator[](const std::string& key) const;
    // Writable member lookup: Null becomes Object; a missing key is inserted as Null.
    Json& operator[](const std::string& key);
    // Item at `index`; no bounds check, the caller guarantees index < item count.
    const Json& operator[](std::size_t index) const;
    Json& operator[](std::size_t index);

    // Accessors without a default read their storage whatever the kind.
    int int_value() const;       // number truncated toward zero
    long long_value() const;     // number truncated toward zero
    float float_value() const;   // number as float
    double double_value() const; // the number
    bool bool_value() const;     // the flag
    const std::string& string_value() const;
    const array& array_items() const;
    const object& object_items() const;

    // Accessors with a default answer `def` when the kind is Null, else as above.
    int int_value(int def) const;
    long long_value(long def) const;
    bool bool_value(bool def) const;
    float float_value(float def) const;
    double double_value(double def) const;
    std::string string_value(const std::string& def) const;

private:
    void setNumber(double value);
    void setFlag(bool value);

    // One 8-byte storage shared by the number and the flag (the flag lives in its first byte),
    // read and written through memcpy so that reading the "other" view is well defined.
    alignas(double) unsigned char numberOrFlag_[sizeof(double)] = {};
    std::string string_;
    array arrayItems_;
    object objectItems_;
    Kind kind_ = Null;
};

namespace detail {

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __asan_poison_memory_region(void const volatile* addr, std::size_t size);
extern "C" void __asan_unpoison_memory_region(void const volatile* addr, std::size_t size);
// A node waiting in the list is poisoned, so a use after free is still reported.
inline void poisonNode(void* p, std::size_t size) { __asan_poison_memory_region(p, size); }
inline void unpoisonNode(void* p, std::size_t size) { __asan_unpoison_memory_region(p, size); }
#else
inline void poisonNode(void*, std::size_t) {}
inline void unpoisonNode(void*, std::size_t) {}
#endif

template <class T>
thread_local typename MemberAllocator<T>::Block* MemberAllocator<T>::free_ = nullptr;
template <class T> thread_local std::size_t MemberAllocator<T>::count_ = 0;
template <class T> thread_local bool MemberAllocator<T>::closed_ = false;

template <class T> T* MemberAllocator<T>::allocate(std::size_t n) {
    static_assert(sizeof(T) >= sizeof(Block) && alignof(T) >= alignof(Block));
    if (n == 1 && free_) {
        Block* b = free_;
        unpoisonNode(b, sizeof(T));
        free_ = b->next;
        --count_;
        return reinterpret_cast<T*>(b);
    }
    if (n == 1 && !closed_) {
        static thread_local Drain drain; // registered with the thread's first pooled node
        (void)drain;
    }
    return static_cast<T*>(::operator new(n * sizeof(T)));
}

template <class T> void MemberAllocator<T>::deallocate(T* p, std::size_t n) noexcept {
    if (n == 1 && !closed_ && count_ < kMaxFree) {
        Block* b = reinterpret_cast<Block*>(p);
        b->next = free_;
        free_ = b;
        ++count_;
        poisonNode(b, sizeof(T));
        return;
    }
    ::operator delete(p);
}

template <class T> MemberAllocator<T>::Drain::~Drain() {
    closed_ = true;
    while (free_) {
        Block* b = free_;
        unpoisonNode(b, sizeof(T));
        free_ = b->next;
        ::operator delete(b);
    }
    count_ = 0;
}

} // namespace detail

} // namespace json98
