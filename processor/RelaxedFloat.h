#pragma once

#include <atomic>

// A value one thread publishes for another to read without a lock (the audio thread's meters,
// the prepared sample rate) for the editor's timer: every access is a relaxed atomic, so readers
// see a whole value without any ordering promise between fields.
template <typename T>
class RelaxedAtomic
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "published values must not take a lock");

    RelaxedAtomic (T initial = T()) noexcept : value (initial) {}
    RelaxedAtomic (const RelaxedAtomic& other) noexcept : value (other.load()) {}

    RelaxedAtomic& operator= (T v) noexcept { value.store (v, std::memory_order_relaxed); return *this; }
    RelaxedAtomic& operator= (const RelaxedAtomic& other) noexcept { return *this = other.load(); }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    operator T() const noexcept { return load(); }

private:
    std::atomic<T> value;
};

using RelaxedFloat = RelaxedAtomic<float>;
using RelaxedDouble = RelaxedAtomic<double>;
