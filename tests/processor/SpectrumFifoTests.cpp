/*
 * Checks a ring buffer that takes audio blocks, mixes their channels down to one averaged signal
 * and hands it out in whole frames. pushBlock stores what fits and drops the rest, and pullBlock
 * either delivers the full count or leaves the queue and the destination alone. Several tests look
 * into the ring and its position counter directly to see where samples land. The last one runs a
 * writer and a reader on separate threads.
 */
#include <gtest/gtest.h>

#include "processor/SpectrumFifo.h"

#include <limits>

namespace
{
    // Fills each channel with the same rising values, so the channel average equals the ramp
    // itself and a stored sample shows its place in the sequence.
    juce::AudioBuffer<float> ramp (int numChannels, int numSamples, float start = 0.0f)
    {
        juce::AudioBuffer<float> b (numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (ch, i, start + (float) i);
        return b;
    }
}

TEST (SpectrumFifo, NewQueueIsEmptyAndRefusesAPull)
{
    SpectrumFifo q;
    // The -1 marks the destination, so a refused pull that still wrote to it would show.
    std::vector<float> dest (2048, -1.0f);
    EXPECT_EQ (q.getNumReady(), 0);
    EXPECT_FALSE (q.pullBlock (dest.data(), 2048));
    EXPECT_EQ (dest[0], -1.0f);
}

TEST (SpectrumFifo, EmptyPushTouchesNothing)
{
    SpectrumFifo q;
    q.pushBlock (ramp (2, 10), 0);
    EXPECT_EQ (q.fifo.getNumReady(), 0);
    q.pushBlock (ramp (2, 10), -5);
    EXPECT_EQ (q.fifo.getNumReady(), 0);
}

TEST (SpectrumFifo, FullQueueKeepsItsOldestSamplesAndDropsTheNewest)
{
    SpectrumFifo q;
    q.pushBlock (ramp (1, 8192), 8192);
    // One slot stays free, because equal read and write positions mean empty. A ring of 8192
    // therefore holds 8191 samples, and the last sample of this push, 8191.0f, is dropped.
    EXPECT_EQ (q.getNumReady(), 8191);
    EXPECT_EQ (q.buffer[8190], 8190.0f);

    q.pushBlock (ramp (1, 64, 1000.0f), 64);
    EXPECT_EQ (q.getNumReady(), 8191);

    std::vector<float> dest (2048);
    ASSERT_TRUE (q.pullBlock (dest.data(), 2048));
    EXPECT_EQ (dest[0], 0.0f);
    EXPECT_EQ (dest[2047], 2047.0f);
}

TEST (SpectrumFifo, PullNeedsAWholeFrame)
{
    SpectrumFifo q;
    // Four pushes of 512 carry on one sequence, 0 to 2047, and together make exactly one frame.
    for (int i = 0; i < 4; ++i)
        q.pushBlock (ramp (2, 512, (float) (i * 512)), 512);

    std::vector<float> dest (2048);
    ASSERT_TRUE (q.pullBlock (dest.data(), 2048));
    EXPECT_EQ (q.getNumReady(), 0);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (dest[(size_t) i], (float) i);

    // One sample short of a frame: the pull must fail and leave all 2047 queued, not deliver a
    // part.
    q.pushBlock (ramp (1, 2047), 2047);
    EXPECT_FALSE (q.pullBlock (dest.data(), 2048));
    EXPECT_EQ (q.getNumReady(), 2047);
}

TEST (SpectrumFifo, PullOfNoSamplesSucceedsAndChangesNothing)
{
    SpectrumFifo q;
    float untouched = -1.0f;
    EXPECT_TRUE (q.pullBlock (&untouched, 0)) << "empty queue";

    q.pushBlock (ramp (1, 100), 100);
    EXPECT_TRUE (q.pullBlock (&untouched, 0)) << "queue holding samples";
    EXPECT_EQ (q.getNumReady(), 100);
    EXPECT_EQ (untouched, -1.0f);

    // A negative count asks for nothing that exists.
    EXPECT_FALSE (q.pullBlock (&untouched, -1));
    EXPECT_EQ (q.getNumReady(), 100);
    EXPECT_EQ (untouched, -1.0f);
}

TEST (SpectrumFifo, PullWrapsAroundTheEndOfTheRing)
{
    SpectrumFifo q;
    q.fifo.setTotalSize (SpectrumFifo::capacity); // positions back to 0
    // Move both positions to 8000.
    q.pushBlock (ramp (1, 8000), 8000);
    std::vector<float> sink (8000);
    ASSERT_TRUE (q.pullBlock (sink.data(), 8000));

    q.pushBlock (ramp (1, 2048, 100000.0f), 2048);
    std::vector<float> dest (2048);
    ASSERT_TRUE (q.pullBlock (dest.data(), 2048));

    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (dest[(size_t) i], 100000.0f + (float) i) << i;
    // From position 8000 there are 192 slots to the end, so samples 0 to 191 fill slots 8000 to
    // 8191. The other 1856 go to slots 0 to 1855, which leaves the write position at 1856.
    EXPECT_EQ (q.buffer[8191], 100000.0f + 191.0f);
    EXPECT_EQ (q.buffer[0], 100000.0f + 192.0f);
    EXPECT_EQ (q.buffer[1855], 100000.0f + 2047.0f);

    int s1, z1, s2, z2;
    // Asks only where the next sample would go; the write position does not move without a
    // matching finishedWrite.
    q.fifo.prepareToWrite (1, s1, z1, s2, z2);
    EXPECT_EQ (s1, 1856);
}

TEST (SpectrumFifo, StoresTheChannelAverage)
{
    // The sum is divided by the actual channel count: (0.5 + 0.25) / 2 = 0.375, while mono 0.7 is
    // not halved. A buffer without channels still queues its samples, as silence.
    struct Case { int channels; float left; float right; float expected; } cases[] = {
        { 2, 1.0f, -1.0f, 0.0f },
        { 2, 0.5f, 0.25f, 0.375f },
        { 1, 0.7f, 0.0f, 0.7f },
        { 0, 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SpectrumFifo q;
        juce::AudioBuffer<float> b (c.channels, 4);
        if (c.channels > 0) b.getWritePointer (0)[0] = c.left, b.getWritePointer (0)[1] = c.left;
        if (c.channels > 1) b.getWritePointer (1)[0] = c.right, b.getWritePointer (1)[1] = c.right;
        // Only the two samples set above are pushed; the rest of the four-sample buffer is never
        // written.
        q.pushBlock (b, 2);
        EXPECT_EQ (q.getNumReady(), 2);
        EXPECT_FLOAT_EQ (q.buffer[0], c.expected) << c.channels;
        EXPECT_FLOAT_EQ (q.buffer[1], c.expected) << c.channels;
    }
}

// The analysis reads the queue: a sample that is not finite enters as silence, one beyond +-1e30 at
// +-1e30, and the other channel's sample still counts, across pushes longer than the queue's
// working chunk and at every place within one.
TEST (SpectrumFifo, StoresBadSamplesAsSilenceAndHugeOnesAtTheLimit)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    struct Case { float bad, counted; } cases[] = { { nan, 0.0f }, { -inf, 0.0f }, { 4.0e30f, 1.0e30f } };
    constexpr int numSamples = 700;

    // Includes the first and last sample and places on both sides of multiples of 256.
    for (const auto& c : cases)
        for (int at : { 0, 3, 255, 256, 257, 511, 699 })
        {
            SpectrumFifo q;
            auto b = ramp (2, numSamples);
            b.setSample (0, at, c.bad);
            q.pushBlock (b, numSamples);
            ASSERT_EQ (q.getNumReady(), numSamples);

            // Only channel 0 is damaged, so the average uses its repaired value and the intact
            // ramp of channel 1. A NaN at 3 gives (0 + 3) * 0.5 = 1.5.
            for (int i = 0; i < numSamples; ++i)
                ASSERT_EQ (q.buffer[(size_t) i], i == at ? (c.counted + (float) i) * 0.5f : (float) i)
                    << c.bad << " at " << at << ", sample " << i;
        }
}

TEST (SpectrumFifo, ResetEmptiesAndZeroes)
{
    SpectrumFifo q;
    // The ramp starts at 1 so that each stored sample is nonzero and the check for zeroes below
    // means something.
    q.pushBlock (ramp (1, 3000, 1.0f), 3000);
    q.reset();
    EXPECT_EQ (q.getNumReady(), 0);
    for (auto v : q.buffer)
        ASSERT_EQ (v, 0.0f);
}

TEST (SpectrumFifo, ConcurrentWriterAndReaderSeeAnUnbrokenSequence)
{
    SpectrumFifo q;
    std::atomic<bool> done { false };
    std::thread writer ([&]
    {
        // The count ends at 1,024,000, well below 2^24, so a float holds each value exactly.
        float next = 0.0f;
        juce::AudioBuffer<float> b (1, 256);
        for (int block = 0; block < 4000; ++block)
        {
            // Waits until at most 7892 samples are queued; 256 more make 8148, which fits in 8191.
            // Without the wait a full queue would drop samples and break the sequence. Only this
            // thread adds samples, so the room found here cannot shrink before the push.
            while (q.getNumReady() > SpectrumFifo::capacity - 300)
                std::this_thread::yield();
            for (int i = 0; i < 256; ++i)
                b.setSample (0, i, next + (float) i);
            q.pushBlock (b, 256);
            next += 256.0f;
        }
        done = true;
    });

    std::vector<float> dest (2048);
    float expected = 0.0f;
    bool ordered = true;
    // The writer sets done after its last push, so the loop goes on until the remaining whole
    // frames are read. 4000 * 256 samples make exactly 500 frames, with nothing left over.
    while (! done || q.getNumReady() >= 2048)
    {
        // After a mismatch the && stops expected from advancing, so the final count fails as well.
        if (q.pullBlock (dest.data(), 2048))
            for (auto v : dest)
                ordered = ordered && (v == expected++);
    }
    // The thread must be joined before its object is destroyed, or the program terminates.
    writer.join();
    EXPECT_TRUE (ordered);
    EXPECT_EQ (expected, 4000.0f * 256.0f);
}
