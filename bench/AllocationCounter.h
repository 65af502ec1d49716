// A counting global allocator for benchmarks and allocation tests: every operator new and delete of the
// program goes through malloc/free here and bumps a per-thread counter, so a frame's allocations are read on
// the thread that ran the frame, untouched by workers.
//
// It replaces the global operators, so include it in exactly one source file of a program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace AllocationCounter {

namespace Detail {
inline thread_local std::uint64_t allocations = 0;
inline thread_local std::uint64_t bytes = 0;

inline void* Allocate(std::size_t size) {
    ++allocations;
    bytes += size;
    return std::malloc(size == 0 ? 1 : size);
}

inline void* AllocateAligned(std::size_t size, std::size_t alignment) {
    ++allocations;
    bytes += size;
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}
}  // namespace Detail

// Heap allocations made so far on the calling thread.
inline std::uint64_t Allocations() {
    return Detail::allocations;
}
inline std::uint64_t AllocatedBytes() {
    return Detail::bytes;
}

// Counts the allocations the calling thread makes between construction and Count().
class Scope {
public:
    Scope() : start_(Allocations()) {}
    std::uint64_t Count() const { return Allocations() - start_; }

private:
    std::uint64_t start_;
};

}  // namespace AllocationCounter

void* operator new(std::size_t size) {
    if (void* p = AllocationCounter::Detail::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = AllocationCounter::Detail::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocationCounter::Detail::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocationCounter::Detail::Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t al) {
    if (void* p = AllocationCounter::Detail::AllocateAligned(size, static_cast<std::size_t>(al))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t al) {
    if (void* p = AllocationCounter::Detail::AllocateAligned(size, static_cast<std::size_t>(al))) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
    return AllocationCounter::Detail::AllocateAligned(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
    return AllocationCounter::Detail::AllocateAligned(size, static_cast<std::size_t>(al));
}
// Every new above ends in malloc, so free is the matching release; inlined, GCC cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
