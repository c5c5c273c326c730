#include <gtest/gtest.h>

#include "helpers/ChainFixture.h"
#include "processor/ParameterSpecs.h"
#include "helpers/SignalGenerators.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
    namespace P = ParameterIds;
    namespace sg = SignalGenerators;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    void configure (ChainFixture& f, bool bandLimits)
    {
        f.set (P::colorEnable, 1.0f);
        f.set (P::colorDrive, 60.0f);
        f.set (P::colorTone, 20.0f);
        f.set (P::threshold, -25.0f);
        f.set (P::bandLow, bandLimits ? 80.0f : 20.0f);
        f.set (P::bandHigh, bandLimits ? 12000.0f : 20000.0f);
    }

    bool allFinite (const juce::AudioBuffer<float>& b, int start, int n)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = start; i < start + n; ++i)
                if (! std::isfinite (b.getSample (ch, i)))
                    return false;
        return true;
    }

    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start)
    {
        float d = 0.0f;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = start; i < a.getNumSamples(); ++i)
                d = std::max (d, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return d;
    }
}

// Hosts and upstream plug-ins do send NaN and infinity. One such block must not silence the
// plug-in until the host prepares it again.
TEST (NonFiniteInput, OutputRecoversWithinOneBlockAndBehavesNormallyWithinFiftyMilliseconds)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    struct Case { const char* what; float bad; bool bandLimits; bool bothChannels; } cases[] = {
        { "NaN, full band", nan, false, true },
        { "NaN, band limits", nan, true, true },
        { "NaN in one channel, band limits", nan, true, false },
        { "+inf, full band", inf, false, true },
        { "+inf, band limits", inf, true, true },
        { "-inf in one channel, band limits", -inf, true, false },
    };

    const auto before = sg::programme (2, blockSize * 40, rate, 31);
    const auto after = sg::programme (2, blockSize * 20, rate, 32);

    for (const auto& c : cases)
    {
        ChainFixture hit (rate, blockSize);
        configure (hit, c.bandLimits);
        hit.run (before, blockSize);

        auto bad = sg::programme (2, blockSize, rate, 33);
        bad.setSample (0, 100, c.bad);
        if (c.bothChannels)
            bad.setSample (1, 100, c.bad);
        hit.process (bad);

        const auto out = hit.run (after, blockSize);
        EXPECT_TRUE (allFinite (out, 0, blockSize)) << c.what << ": the first finite block";
        EXPECT_TRUE (allFinite (out, 0, out.getNumSamples())) << c.what;
        EXPECT_TRUE (std::isfinite (hit.engine().envDb)) << c.what;
        EXPECT_TRUE (std::isfinite (hit.engine().inputPeak.load()) && std::isfinite (hit.engine().outputPeak.load())
                     && std::isfinite (hit.engine().grMeterDb.load())) << c.what;

        const auto fiftyMs = (int) (0.05 * rate);

        // A fresh instance with the same settings, fed the same finite audio: it differs at first
        // only while its own envelope settles.
        ChainFixture fresh (rate, blockSize);
        configure (fresh, c.bandLimits);
        fresh.settleAtCurrentParameters();
        EXPECT_LT (largestDifference (out, fresh.run (after, blockSize), fiftyMs), 0.01f) << c.what;

        // An instance that met silence where the bad samples were: the same history otherwise.
        // After infinity the envelope restarts from rest, so it still converges at 50 ms (-54 dB).
        ChainFixture undisturbed (rate, blockSize);
        configure (undisturbed, c.bandLimits);
        undisturbed.run (before, blockSize);
        auto silenced = sg::programme (2, blockSize, rate, 33);
        silenced.setSample (0, 100, 0.0f);
        if (c.bothChannels)
            silenced.setSample (1, 100, 0.0f);
        undisturbed.process (silenced);
        EXPECT_LT (largestDifference (out, undisturbed.run (after, blockSize), fiftyMs), 2.0e-3f) << c.what;
    }
}

// The mend must not touch finite audio: levels far beyond full scale pass exactly as they came
// when nothing is set to change them.
TEST (NonFiniteInput, FiniteLevelsFarAboveFullScaleAreNeitherClippedNorMuted)
{
    for (auto level : { 1.0f, 50.0f, 1.0e6f, 1.0e30f })
    {
        ChainFixture f (rate, blockSize);
        f.set (P::ratio, 1.0f);
        f.set (P::colorEnable, 0.0f);
        const auto in = sg::sine (2, blockSize * 4, rate, 440.0, level);
        const auto out = f.run (in, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (ch, i), in.getSample (ch, i)) << "level " << level << " sample " << i;
    }
}

//==============================================================================
// Every path, every bad value. Each setting below is rendered with bad samples, with silence in
// their place and with the clean programme; a bad sample must come out exactly as silence would
// have (output, colour delta, the three spectrum queues), nothing anywhere may turn non-finite,
// and 10 ms after an isolated bad sample the output is within -40 dB of the clean run.
namespace
{
    constexpr int streamBlocks = 12;
    constexpr int badBlock = 6;
    constexpr int streamSamples = streamBlocks * blockSize;

    // A fade that starts with the block holding the bad samples.
    enum class Fade { none, bypassStarts, deltaStarts };

    struct Setting
    {
        float style;
        bool colour, bandLimits;
        const char* variant;
        float mix = 100.0f, warmth = 50.0f, makeup = 0.0f;
        bool autoGain = false, delta = false, bypass = false;
        Fade fade = Fade::none;
        int numChannels = 2;

        std::string describe() const
        {
            return std::string ("style ") + std::to_string (style) + (colour ? ", colour on" : ", colour off")
                 + (bandLimits ? ", band limits" : ", full band") + ", " + variant;
        }
    };

    std::vector<Setting> everySetting()
    {
        struct Variant { const char* name; void (*apply) (Setting&); };
        const Variant variants[] = {
            { "defaults", [] (Setting&) {} },
            { "mix 40 %", [] (Setting& s) { s.mix = 40.0f; } },
            { "warmth 0, makeup +24 dB, auto gain", [] (Setting& s) { s.warmth = 0.0f; s.makeup = 24.0f; s.autoGain = true; } },
            { "delta audition", [] (Setting& s) { s.delta = true; } },
            { "bypassed", [] (Setting& s) { s.bypass = true; } },
            { "bypass fading in", [] (Setting& s) { s.fade = Fade::bypassStarts; } },
            { "delta fading in, mix 40 %", [] (Setting& s) { s.fade = Fade::deltaStarts; s.mix = 40.0f; } },
            { "mono", [] (Setting& s) { s.numChannels = 1; } },
        };

        std::vector<Setting> settings;
        for (auto style : { 0.0f, 1.0f, 2.0f })
            for (auto colour : { true, false })
                for (auto bandLimits : { false, true })
                    for (const auto& v : variants)
                    {
                        Setting s { style, colour, bandLimits, v.name };
                        v.apply (s);
                        settings.push_back (s);
                    }
        return settings;
    }

    void configure (ChainFixture& f, const Setting& s)
    {
        f.set (P::style, s.style);
        f.set (P::threshold, -25.0f);
        f.set (P::colorEnable, s.colour ? 1.0f : 0.0f);
        f.set (P::colorDrive, 60.0f);
        f.set (P::colorTone, 20.0f);
        f.set (P::colorWarmth, s.warmth);
        f.set (P::bandLow, s.bandLimits ? 80.0f : 20.0f);
        f.set (P::bandHigh, s.bandLimits ? 12000.0f : 20000.0f);
        f.set (P::mix, s.mix);
        f.set (P::makeup, s.makeup);
        f.set (P::autoGain, s.autoGain ? 1.0f : 0.0f);
        f.set (P::colorDelta, s.delta ? 1.0f : 0.0f);
        f.set (P::bypass, s.bypass ? 1.0f : 0.0f);
    }

    bool allFinite (std::initializer_list<float> values)
    {
        for (auto v : values)
            if (! std::isfinite (v))
                return false;
        return true;
    }

    // Everything the processor carries from one block to the next, and what it publishes.
    bool engineStateFinite (const CompressorEngine& e)
    {
        for (const auto* split : { &e.lowSplit, &e.highSplit })
            for (int c = 0; c < 2; ++c)
                if (! allFinite ({ split->s1[c], split->s2[c], split->s3[c], split->s4[c] }))
                    return false;

        for (const auto* ramp : { &e.makeupSmoother, &e.mixSmoother, &e.styleSmoother, &e.bypassSmoother,
                                  &e.driveSmoother, &e.warmthSmoother, &e.toneSmoother, &e.impactSmoother,
                                  &e.deltaSmoother })
            if (! allFinite ({ ramp->current, ramp->step }))
                return false;

        return allFinite ({ e.envDb, e.toneLpState[0], e.toneLpState[1], e.dcState[0].previousInput,
                            e.dcState[0].previousOutput, e.dcState[1].previousInput, e.dcState[1].previousOutput,
                            e.grMeterDb.load(), e.inputPeak.load(), e.outputPeak.load(), e.autoMakeupDb.load() });
    }

    struct Rendered
    {
        juce::AudioBuffer<float> out, delta;
        std::vector<float> spectrumQueues[3]; // input, output, colour delta, as the editor would read them
        std::vector<float> envelope;          // the gain change in dB after each block
        bool statesFinite = true;
    };

    Rendered render (const Setting& s, const juce::AudioBuffer<float>& input)
    {
        ChainFixture f (rate, blockSize, s.numChannels);
        configure (f, s);
        f.settleAtCurrentParameters();

        Rendered r;
        r.out.setSize (s.numChannels, input.getNumSamples());
        r.delta.setSize (s.numChannels, input.getNumSamples());
        juce::AudioBuffer<float> block (s.numChannels, blockSize);
        SpectrumFifo* queues[] = { &f.processor.inputFifo, &f.processor.outputFifo, &f.processor.colorDeltaFifo };

        for (int b = 0; b * blockSize < input.getNumSamples(); ++b)
        {
            if (b == badBlock && s.fade == Fade::bypassStarts)
                f.set (P::bypass, 1.0f);
            if (b == badBlock && s.fade == Fade::deltaStarts)
                f.set (P::colorDelta, 1.0f);

            const auto start = b * blockSize;
            for (int ch = 0; ch < s.numChannels; ++ch)
                block.copyFrom (ch, 0, input, ch, start, blockSize);

            f.process (block);

            for (int ch = 0; ch < s.numChannels; ++ch)
            {
                r.out.copyFrom (ch, start, block, ch, 0, blockSize);
                r.delta.copyFrom (ch, start, f.processor.getColorDeltaBuffer(), ch, 0, blockSize);
            }

            for (int q = 0; q < 3; ++q)
            {
                auto& drained = r.spectrumQueues[q];
                const auto ready = queues[q]->getNumReady();
                drained.resize (drained.size() + (size_t) ready);
                queues[q]->pullBlock (drained.data() + drained.size() - (size_t) ready, ready);
            }

            r.statesFinite = r.statesFinite && engineStateFinite (f.engine());
            r.envelope.push_back (f.engine().envDb);
        }

        return r;
    }

    bool allFinite (const Rendered& r)
    {
        if (! (allFinite (r.out, 0, r.out.getNumSamples()) && allFinite (r.delta, 0, r.delta.getNumSamples())))
            return false;
        for (const auto& queue : r.spectrumQueues)
            for (auto v : queue)
                if (! std::isfinite (v))
                    return false;
        return true;
    }

    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    }

    bool identical (const Rendered& a, const Rendered& b)
    {
        for (int q = 0; q < 3; ++q)
            if (a.spectrumQueues[q].size() != b.spectrumQueues[q].size()
                || std::memcmp (a.spectrumQueues[q].data(), b.spectrumQueues[q].data(),
                                sizeof (float) * a.spectrumQueues[q].size()) != 0)
                return false;
        return identical (a.out, b.out) && identical (a.delta, b.delta);
    }

    // The largest difference from start on, in dB relative to the reference's peak over the same span.
    float differenceDb (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& reference, int start)
    {
        const auto d = largestDifference (out, reference, start);
        const auto peak = sg::peak (reference, start, reference.getNumSamples() - start);
        return d > 0.0f ? 20.0f * std::log10 (d / std::max (peak, 1.0e-6f)) : -200.0f;
    }

    // Where the bad samples go: at offsets within the bad block, in one channel or in every channel.
    struct Placement
    {
        const char* what;
        int first, count;
        bool everyChannel;
    };

    const Placement placements[] = {
        { "one sample", 100, 1, true },
        { "one sample in the first channel", 300, 1, false },
        { "a run of 200 samples across a block boundary", blockSize - 50, 200, true },
        { "a whole block", 0, blockSize, true },
    };

    juce::AudioBuffer<float> withSamples (const juce::AudioBuffer<float>& clean, const Placement& p, float value)
    {
        auto b = clean;
        const auto first = badBlock * blockSize + p.first;
        for (int ch = 0; ch < (p.everyChannel ? b.getNumChannels() : 1); ++ch)
            for (int i = first; i < first + p.count; ++i)
                b.setSample (ch, i, value);
        return b;
    }

    int lastBadSample (const Placement& p) { return badBlock * blockSize + p.first + p.count - 1; }
}

TEST (NonFiniteInput, EveryPathTakesNonFiniteSamplesAsSilenceAndRecoversWithinTenMilliseconds)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const float badValues[] = { nan, inf, -inf };
    const auto tenMs = (int) (0.01 * rate);

    for (const auto& s : everySetting())
    {
        const auto clean = sg::programme (s.numChannels, streamSamples, rate, 41);
        const auto cleanRun = render (s, clean);
        ASSERT_TRUE (allFinite (cleanRun) && cleanRun.statesFinite) << s.describe();

        for (const auto& p : placements)
        {
            const auto silenced = render (s, withSamples (clean, p, 0.0f));

            for (auto bad : badValues)
            {
                const auto what = s.describe() + ": " + std::to_string (bad) + ", " + p.what;
                const auto hit = render (s, withSamples (clean, p, bad));

                ASSERT_TRUE (allFinite (hit)) << what;
                ASSERT_TRUE (hit.statesFinite) << what;
                ASSERT_TRUE (identical (hit, silenced)) << what << ": not what silence gives";

                // Silence for a single sample is itself barely audible 10 ms later.
                if (p.count == 1)
                {
                    EXPECT_LT (differenceDb (hit.out, cleanRun.out, lastBadSample (p) + 1 + tenMs), -40.0f) << what;
                }
            }
        }
    }
}

// Denormals are finite and the processor reads them as zero; they must not slow it down into
// non-finite territory or leave anything but what silence leaves.
TEST (NonFiniteInput, DenormalInputLeavesWhatSilenceLeaves)
{
    const auto tenMs = (int) (0.01 * rate);

    for (const auto& s : everySetting())
    {
        const auto clean = sg::programme (s.numChannels, streamSamples, rate, 43);

        for (const auto& p : { placements[0], placements[3] })
        {
            const auto silenced = render (s, withSamples (clean, p, 0.0f));

            for (auto tiny : { std::numeric_limits<float>::denorm_min(), -1.0e-40f })
            {
                const auto what = s.describe() + ": " + std::to_string (tiny) + ", " + p.what;
                const auto hit = render (s, withSamples (clean, p, tiny));

                ASSERT_TRUE (allFinite (hit) && hit.statesFinite) << what;
                EXPECT_LT (differenceDb (hit.out, silenced.out, 0), -120.0f) << what;
                EXPECT_LT (differenceDb (hit.out, silenced.out, lastBadSample (p) + 1 + tenMs), -40.0f) << what;
            }
        }
    }
}

// A huge finite peak is a real, if absurd, signal: it may pull the gain down for as long as the
// release takes, as any peak would, but nothing may overflow on the way (the makeup, the
// crossovers, the colouration, the spectrum queues) and the gain must come back.
TEST (NonFiniteInput, HugeFinitePeaksStayFiniteEverywhereAndTheGainComesBack)
{
    const auto largest = std::numeric_limits<float>::max();
    const float hugeValues[] = { 1.0e30f, -largest }; // at the limit, and the farthest beyond it
    const Placement hugePlacements[] = { placements[0], placements[3] };

    constexpr double recoverySeconds = 0.8;

    // With the release at its default of 100 ms, FET and OPTO bring even the gain drop of a whole
    // block at +600 dBFS back within -40 dB in 0.8 s. TUBE's release rule holds its coefficient at
    // 0.99999 while the gain sits more than about 0.2 dB down (a 2.08 s time constant at 48 kHz),
    // so from a drop of hundreds of dB it takes tens of seconds: there the extra drop the peak left
    // must shrink at least at that rate from its deepest, give or take 5 % and 0.5 dB.
    // Every setting is checked for finiteness; the recovery, which takes a long stream, with the defaults.
    const auto recovered = (int) (recoverySeconds * rate);

    for (const auto& s : everySetting())
    {
        const bool followRecovery = std::strcmp (s.variant, "defaults") == 0;
        const auto numSamples = followRecovery ? (badBlock + 2 + recovered / blockSize) * blockSize // whole blocks
                                               : streamSamples;
        const auto clean = sg::programme (s.numChannels, numSamples, rate, 47);
        const auto cleanRun = render (s, clean);

        for (const auto& p : hugePlacements)
            for (auto huge : hugeValues)
            {
                const auto what = s.describe() + ": " + std::to_string (huge) + ", " + p.what;
                const auto hit = render (s, withSamples (clean, p, huge));

                ASSERT_TRUE (allFinite (hit)) << what;
                ASSERT_TRUE (hit.statesFinite) << what;

                if (! followRecovery)
                    continue;

                if (s.style < 2.0f)
                {
                    EXPECT_LT (differenceDb (hit.out, cleanRun.out, lastBadSample (p) + 1 + recovered), -40.0f) << what;
                }
                else
                {
                    auto extraDrop = [&] (size_t b) { return cleanRun.envelope[b] - hit.envelope[b]; };
                    auto deepest = (size_t) badBlock;
                    for (auto b = deepest; b < hit.envelope.size(); ++b)
                        deepest = extraDrop (b) > extraDrop (deepest) ? b : deepest;

                    const auto last = hit.envelope.size() - 1;
                    const auto elapsed = (double) ((last - deepest) * (size_t) blockSize);
                    ASSERT_GT (elapsed, 0.5 * rate) << what;
                    const auto bound = extraDrop (deepest) * std::pow (0.99999, elapsed) * 1.05 + 0.5;
                    EXPECT_LT (extraDrop (last), bound) << what << ", deepest " << extraDrop (deepest) << " dB";
                }
            }
    }
}
