#pragma once

#include <atomic>

// A float the audio thread publishes for the editor's timer: every access is a relaxed atomic,
// so readers see a whole value without any ordering promise between fields.
class RelaxedFloat
{
public:
    RelaxedFloat (float initial = 0.0f) noexcept : value (initial) {}
    RelaxedFloat (const RelaxedFloat& other) noexcept : value (other.load()) {}

    RelaxedFloat& operator= (float v) noexcept { value.store (v, std::memory_order_relaxed); return *this; }
    RelaxedFloat& operator= (const RelaxedFloat& other) noexcept { return *this = other.load(); }

    float load() const noexcept { return value.load (std::memory_order_relaxed); }
    operator float() const noexcept { return load(); }

private:
    std::atomic<float> value;
};
