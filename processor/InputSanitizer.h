#pragma once

// Makes the host's input safe for everything downstream (the dry path, the chain, the meters and
// the spectrum queues): a sample that is not a number or is infinite becomes silence, and a finite
// one beyond +-limit (+600 dBFS) is held at the limit. Below that limit the makeup gain, the
// crossovers, the colouration and the analysis all stay far from overflow, so no stage can turn a
// finite input into a non-finite output.
struct InputSanitizer
{
    static constexpr float limit = 1.0e30f;

    // In place; written so that the compiler turns it into a few vector instructions per batch.
    static void process (float* samples, int numSamples) noexcept;
};
