// Intrusive reference counting for engine objects (nodes, actions, schedulers, textures).
//
// Ownership rules, written once for the whole tree:
// - Every ref-counted object is born through `orb::makeRef` / a type's static `create`, which
//   hands back a `RefPtr` holding the only reference. `create` returns null when init fails.
// - The maker keeps that RefPtr until something adopts the object (a parent's addChild retains).
// - A parent owns its children; everything else holds plain, non-owning pointers, or a RefPtr
//   where it must outlive the tree. Single-threaded: counts are not atomic.
#pragma once

#include "base/ProgrammingError.h"

#include <cstdint>
#include <utility>

namespace orb {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++refCount_; }
    // Drops one reference; deletes the object when none is left.
    void release();
    uint32_t getReferenceCount() const { return refCount_; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    uint32_t refCount_ = 0;
};

// Strong pointer: retains on copy, releases on destruction.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Adopts a raw pointer by retaining it (the count goes up by one).
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U> RefPtr(const RefPtr<U>& o) : p_(o.get()) {
        if (p_) p_->retain();
    }
    template <class U> RefPtr(RefPtr<U>&& o) noexcept : p_(o.detach()) {}
    ~RefPtr() {
        if (p_) p_->release();
    }

    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const {
        ORB_ASSERT(p_, "dereference of a null RefPtr");
        return p_;
    }
    T& operator*() const {
        ORB_ASSERT(p_, "dereference of a null RefPtr");
        return *p_;
    }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }
    // Gives up ownership without releasing; the caller now holds that reference.
    T* detach() { return std::exchange(p_, nullptr); }

private:
    T* p_ = nullptr;
};

// The one place that allocates ref-counted objects. Returns a RefPtr holding the only reference.
template <class T, class... Args> RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

// Allocates T and runs `init(args...)`; returns null (and frees T) when init returns false.
// This is how every node type's static `create` is written.
template <class T, class... Args> RefPtr<T> createWithInit(Args&&... args) {
    RefPtr<T> p(new T());
    if (!p->init(std::forward<Args>(args)...)) return nullptr;
    return p;
}

} // namespace orb
