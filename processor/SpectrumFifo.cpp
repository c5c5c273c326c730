#include "SpectrumFifo.h"

#include "InputSanitizer.h"

SpectrumFifo::SpectrumFifo() : buffer ((size_t) capacity, 0.0f) {}

void SpectrumFifo::pushBlock (const juce::AudioBuffer<float>& source, int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    const auto numChannels = source.getNumChannels();
    const auto factor = numChannels < 1 ? 1.0f : 1.0f / (float) numChannels;

    int start1, size1, start2, size2;
    fifo.prepareToWrite (numSamples, start1, size1, start2, size2);

    auto fill = [&] (int slot, int count, int sourceOffset)
    {
        auto* dest = buffer.data() + slot;

        if (numChannels < 1)
        {
            std::fill (dest, dest + count, 0.0f);
            return;
        }

        // Each sample sanitized first (silence for one that is not finite, +-1e30 at most), so that
        // the analysis never meets an infinity or a sum that overflows to one. In chunks, each
        // step a loop the compiler vectorizes, with the additions in channel order as ever.
        constexpr int chunk = 256;
        float sum[chunk], clean[chunk];

        for (int done = 0; done < count; done += chunk)
        {
            const auto n = std::min (chunk, count - done);
            std::fill (sum, sum + n, 0.0f);

            for (int ch = 0; ch < numChannels; ++ch)
            {
                InputSanitizer::copy (source.getReadPointer (ch, sourceOffset + done), clean, n);
                for (int i = 0; i < n; ++i)
                    sum[i] += clean[i];
            }

            for (int i = 0; i < n; ++i)
                dest[done + i] = sum[i] * factor;
        }
    };

    if (size1 > 0)
        fill (start1, size1, 0);
    if (size2 > 0)
        fill (start2, size2, size1);

    // Stored even when nothing fitted, as the index pair always does.
    fifo.finishedWrite (size1 + size2);
}

bool SpectrumFifo::pullBlock (float* destination, int numSamples) noexcept
{
    // A count of 0 copies nothing and succeeds; a negative one asks for nothing that exists.
    if (numSamples < 0 || fifo.getNumReady() < numSamples)
        return false;

    int start1, size1, start2, size2;
    fifo.prepareToRead (numSamples, start1, size1, start2, size2);

    std::copy_n (buffer.data() + start1, size1, destination);
    if (size2 > 0)
        std::copy_n (buffer.data() + start2, size2, destination + size1);

    fifo.finishedRead (size1 + size2);
    return true;
}

void SpectrumFifo::reset() noexcept
{
    fifo.reset();
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}
