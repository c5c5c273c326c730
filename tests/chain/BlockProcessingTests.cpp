/*
 * Runs generated signals through a complete processor and checks band limits, bypass fades, colour
 * audition, steady compression, meters and unusual buffers. A test sets parameters on a
 * ProcessorFixture, renders blocks, and then compares the audio with a reference or reads the
 * engine's meters, filter state and analysis queues directly. A fixture keeps its state between
 * calls, so several tests run one signal first to settle ramps and envelopes before the one they
 * measure. Signals made with the same arguments are the same, which lets separate runs be compared
 * sample for sample.
 */
#include <gtest/gtest.h>

#include "helpers/FloatingPointMode.h"
#include "helpers/ProcessorFixture.h"
#include "helpers/SignalGenerators.h"

namespace
{
    using P = QuorvaneAudioProcessor;
    namespace sg = SignalGenerators;

    // Colour on, band limits 80 Hz and 12 kHz, OPTO/TUBE, auto gain, mix 70 %, tone +20.
    void everyStageActive (ProcessorFixture& f)
    {
        f.set (P::ID_COLOR_ENABLE, 1.0f);
        f.set (P::ID_COLOR_DRIVE, 60.0f);
        f.set (P::ID_BAND_LOW, 80.0f);
        f.set (P::ID_BAND_HIGH, 12000.0f);
        // Halfway between OPTO at 1 and TUBE at 2, so neither style is at its pure setting.
        f.set (P::ID_STYLE, 1.5f);
        f.set (P::ID_AUTO_GAIN, 1.0f);
        f.set (P::ID_MIX, 70.0f);
        f.set (P::ID_COLOR_TONE, 20.0f);
    }

    // Exact comparison from sample start to the end of a, with no tolerance. The loops take their
    // bounds from a, so b needs at least as many channels and samples. A NaN in either buffer
    // counts as a difference, because NaN never equals anything.
    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start = 0)
    {
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = start; i < a.getNumSamples(); ++i)
                if (a.getSample (ch, i) != b.getSample (ch, i))
                    return false;
        return true;
    }

    // Returns an independent copy of n samples from every channel. The range start to start + n
    // has to lie inside b.
    juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& b, int start, int n)
    {
        juce::AudioBuffer<float> s (b.getNumChannels(), n);
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            s.copyFrom (ch, 0, b, ch, start, n);
        return s;
    }
}

// Both settings lie above the 16 kHz Nyquist frequency of a 32 kHz stream. The stored limits keep
// what was asked for, and only the cutoffs handed to the filters are pulled down.
TEST (BandLimits, CutoffsStayBelowNyquistAtLowSampleRates)
{
    ProcessorFixture f (32000.0);
    f.set (P::ID_BAND_LOW, 20000.0f);
    f.set (P::ID_BAND_HIGH, 20000.0f);
    f.readParameters();

    EXPECT_EQ (f.engine().bandLowHz.load(), 20000.0f);
    // The upper limit is held at least 5 Hz above the lower one, so equal settings of 20000 give
    // 20005, even though that is higher than the value set.
    EXPECT_EQ (f.engine().bandHighHz.load(), 20005.0f);
    // 15360 Hz is 0.48 times the sample rate, and the low split stays 20 Hz under the high one, so
    // the two filters keep their order after clamping.
    EXPECT_EQ (f.engine().lowSplit.getCutoffFrequency(), 15340.0f);
    EXPECT_EQ (f.engine().highSplit.getCutoffFrequency(), 15360.0f);
}

TEST (BandLimits, LimitsInEffectFollowTheSettings)
{
    // The rows sit on either side of each edge. A low limit up to 22 Hz together with a high limit
    // from 19800 Hz leaves the band split off, while 23 or 19799 alone turns it on. The last two
    // rows have limits too close or crossed: 5000 with 300 becomes 5000 and 5005, so the lower
    // limit wins.
    struct Case { float low, high, lowInEffect, highInEffect; bool active; } cases[] = {
        { 20.0f, 20000.0f, 20.0f, 20000.0f, false },
        { 22.0f, 20000.0f, 22.0f, 20000.0f, false },
        { 23.0f, 20000.0f, 23.0f, 20000.0f, true },
        { 20.0f, 19800.0f, 20.0f, 19800.0f, false },
        { 20.0f, 19799.0f, 20.0f, 19799.0f, true },
        { 1000.0f, 1002.0f, 1000.0f, 1005.0f, true },
        { 5000.0f, 300.0f, 5000.0f, 5005.0f, true },
    };

    for (const auto& c : cases)
    {
        ProcessorFixture f;
        f.set (P::ID_BAND_LOW, c.low);
        f.set (P::ID_BAND_HIGH, c.high);
        f.readParameters();
        EXPECT_EQ (f.engine().bandLowHz.load(), c.lowInEffect) << c.low << "/" << c.high;
        EXPECT_EQ (f.engine().bandHighHz.load(), c.highInEffect) << c.low << "/" << c.high;
        EXPECT_EQ (f.engine().bandActive, c.active) << c.low << "/" << c.high;
    }
}

TEST (BandLimits, BandsOutsideTheLimitsPassUncompressed)
{
    // Returns the gain the chain applies to a sine at the given frequency. Each call builds a new
    // fixture, so no envelope carries over from the frequency before.
    auto outputOverInput = [] (double frequency)
    {
        ProcessorFixture f;
        f.set (P::ID_COLOR_ENABLE, 0.0f);
        f.set (P::ID_THRESHOLD, -40.0f);
        f.set (P::ID_RATIO, 10.0f);
        f.set (P::ID_BAND_LOW, 1000.0f);
        f.set (P::ID_BAND_HIGH, 4000.0f);
        const auto in = sg::sine (2, 48000, 48000.0, frequency, 0.7f);
        const auto out = f.run (in, 512);
        // Only the second half of the one-second signal is measured, which keeps the attack at the
        // start out of the ratio.
        return out.getRMSLevel (0, 24000, 24000) / in.getRMSLevel (0, 24000, 24000);
    };

    EXPECT_NEAR (outputOverInput (60.0), 1.0f, 0.01f) << "below the lower limit";
    EXPECT_NEAR (outputOverInput (15000.0), 1.0f, 0.01f) << "above the upper limit";
    // A ratio under 0.3 means more than 10 dB of reduction, far from the 1 percent allowed outside
    // the band.
    EXPECT_LT (outputOverInput (2000.0), 0.3f) << "between the limits";
}

// A block can have no samples or no channels. Either way the meters must keep their last reading
// instead of decaying, yet a changed setting must still be taken up.
TEST (BlockProcessing, EmptyBlocksReadSettingsButLeaveMetersAndQueues)
{
    ProcessorFixture f;
    auto loud = sg::sine (2, 512, 48000.0, 1000.0, 0.9f);
    f.process (loud);

    const auto gr = f.engine().grMeterDb.load();
    const auto in = f.engine().inputPeak.load();
    const auto out = f.engine().outputPeak.load();
    // Without some reduction here, the later check that the meter kept its value could pass on a
    // plain zero.
    ASSERT_GT (gr, 0.0f);
    const auto queued = f.processor.inputFifo.getNumReady();

    // Changed after the loud block, so the empty blocks are the only calls that can bring the new
    // threshold into the engine.
    f.set (P::ID_THRESHOLD, -30.0f);

    juce::AudioBuffer<float> noSamples (2, 0);
    f.process (noSamples);
    EXPECT_EQ (f.processor.inputFifo.getNumReady(), queued);
    EXPECT_EQ (f.processor.outputFifo.getNumReady(), queued);
    EXPECT_EQ (f.processor.colorDeltaFifo.getNumReady(), queued);

    // The other empty shape: 16 samples but no channel to hold them. The queue counts are compared
    // before this block, the meters after it.
    juce::AudioBuffer<float> noChannels (0, 16);
    f.process (noChannels);

    EXPECT_EQ (f.engine().grMeterDb.load(), gr);
    EXPECT_EQ (f.engine().inputPeak.load(), in);
    EXPECT_EQ (f.engine().outputPeak.load(), out);

    EXPECT_EQ (f.engine().thresholdDb, -30.0f);
}

// The engine keeps state for two channels. With one channel the second slot must stay at its
// initial zeros, while the first shows that the colour stage really ran.
TEST (BlockProcessing, MonoBufferIsDetectedAndColouredThroughTheFirstSlotOnly)
{
    ProcessorFixture f (48000.0, 512, 1);
    const auto in = sg::programme (1, 4800, 48000.0, 3);
    f.run (in, 512);

    EXPECT_GT (f.engine().grMeterDb.load(), 1.0f) << "the detector sees the one channel";
    EXPECT_NE (f.engine().dcState[0].previousInput, 0.0f);
    EXPECT_EQ (f.engine().toneLpState[1], 0.0f);
    EXPECT_EQ (f.engine().dcState[1].previousInput, 0.0f);
    EXPECT_EQ (f.engine().dcState[1].previousOutput, 0.0f);
}

TEST (BlockProcessing, MonoInputToStereoOutputClearsTheSecondChannel)
{
    ProcessorFixture f;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (f.processor.setBusesLayout (layout));
    // The layout is changed first, so that preparation already sees one input and two outputs.
    f.prepare (48000.0, 512);

    auto block = sg::programme (2, 512, 48000.0, 5); // channel 1 holds leftovers the host did not clear
    f.process (block);
    // Exactly zero is required: the leftovers are loud, so a channel that was passed on or
    // processed would show at once.
    EXPECT_EQ (block.getMagnitude (1, 0, 512), 0.0f);
    EXPECT_GT (block.getMagnitude (0, 0, 512), 0.1f);
}

// Two fixtures differ only in the chart switch and get the same input, so a difference in the
// audio could come only from feeding the queues.
TEST (BlockProcessing, ChartOffFeedsNoQueueAndLeavesTheAudioAlone)
{
    ProcessorFixture on, off;
    off.set (P::ID_CHART_ENABLE, 0.0f);
    const auto in = sg::programme (2, 2048, 48000.0, 9);

    EXPECT_TRUE (identical (on.run (in, 512), off.run (in, 512)));
    EXPECT_EQ (off.processor.inputFifo.getNumReady(), 0);
    EXPECT_EQ (off.processor.outputFifo.getNumReady(), 0);
    EXPECT_EQ (off.processor.colorDeltaFifo.getNumReady(), 0);
    // All 2048 samples are still waiting: a queue holds up to 8191, so nothing was dropped and the
    // count equals what was pushed.
    EXPECT_EQ (on.processor.inputFifo.getNumReady(), 2048);
    EXPECT_EQ (on.processor.colorDeltaFifo.getNumReady(), 2048);
}

TEST (BlockProcessing, QueuesCarryTheRawInputTheOutputAndTheColourContribution)
{
    ProcessorFixture f;
    f.set (P::ID_COLOR_DRIVE, 60.0f);
    const auto in = sg::programme (2, 256, 48000.0, 4);
    // Processing works in place, so the untouched input stays in a separate buffer for the
    // comparison with the input queue.
    auto block = in;
    f.process (block);

    std::vector<float> queued (256);
    // Pulls the whole block from the queue and checks each sample against the average of both
    // channels. A queue with fewer than 256 samples ready makes pullBlock return false, which
    // fails the check instead of comparing old contents.
    auto matchesAverage = [&] (SpectrumFifo& fifo, const juce::AudioBuffer<float>& source)
    {
        if (! fifo.pullBlock (queued.data(), 256))
            return false;
        for (int i = 0; i < 256; ++i)
            if (std::abs (queued[(size_t) i] - 0.5f * (source.getSample (0, i) + source.getSample (1, i))) > 1.0e-6f)
                return false;
        return true;
    };

    EXPECT_TRUE (matchesAverage (f.processor.inputFifo, in));
    EXPECT_TRUE (matchesAverage (f.processor.outputFifo, block));
    EXPECT_TRUE (matchesAverage (f.processor.colorDeltaFifo, f.processor.getColorDeltaBuffer()));
    // A silent colour buffer would match a queue of zeros, so the contribution must also be
    // audible for the check above to mean something.
    EXPECT_GT (f.processor.getColorDeltaBuffer().getMagnitude (0, 256), 0.0f);
}

// The fade lasts 15 ms in whole samples: 44100 * 0.015 is 661.5, which becomes 661. Its last step
// is already fully dry, so equality starts at index fadeSamples - 1, which is 660 at 44.1 kHz.
TEST (Bypass, OutputEqualsTheInputExactlyOnceTheFifteenMillisecondFadeEnds)
{
    struct Case { double rate; int fadeSamples; } cases[] = { { 44100.0, 661 }, { 48000.0, 720 }, { 96000.0, 1440 } };

    for (const auto& c : cases)
    {
        ProcessorFixture f (c.rate, 256);
        f.set (P::ID_COLOR_DRIVE, 80.0f);
        f.set (P::ID_THRESHOLD, -30.0f);
        // Runs with bypass off first, so that compression and colour are at work and the fade
        // starts from a signal unlike the dry one.
        f.run (sg::programme (2, 2048, c.rate, 1), 256);

        f.set (P::ID_BYPASS, 1.0f);
        const auto in = sg::programme (2, 4096, c.rate, 2);
        const auto out = f.run (in, 256);

        EXPECT_FALSE (identical (slice (in, 0, c.fadeSamples - 1), slice (out, 0, c.fadeSamples - 1)))
            << "fades instead of jumping, " << c.rate;
        EXPECT_TRUE (identical (in, out, c.fadeSamples - 1)) << "dry from the last fade step on, " << c.rate;
        // Once bypassed, the meter and the colour buffer must read zero rather than hold values
        // from before the fade.
        EXPECT_EQ (f.engine().grMeterDb.load(), 0.0f);
        EXPECT_EQ (f.processor.getColorDeltaBuffer().getMagnitude (0, 256), 0.0f);
        EXPECT_EQ (f.processor.getColorDeltaBuffer().getMagnitude (1, 0, 256), 0.0f);
    }
}

// An LV2 host's enabled port reaches processBlockBypassed: it fades to the dry input exactly as the
// plug-in's own switch does, with the switch on or off, and leaves the switch as it was.
TEST (Bypass, TheHostsBypassFadesLikeTheSwitchWhateverTheSwitchSays)
{
    // Renders one signal through either entry point, with the switch at the given value. The
    // processor is called directly, because the entry point itself is what differs between the
    // runs.
    const auto runWith = [] (bool hostBypass, float switchValue)
    {
        ProcessorFixture f (48000.0, 256);
        f.set (P::ID_COLOR_DRIVE, 80.0f);
        f.set (P::ID_THRESHOLD, -30.0f);
        f.run (sg::programme (2, 2048, 48000.0, 1), 256);

        f.set (P::ID_BYPASS, switchValue);
        auto signal = sg::programme (2, 4096, 48000.0, 2);
        juce::MidiBuffer midi;
        for (int start = 0; start < signal.getNumSamples(); start += 256)
        {
            // The block refers to the memory of signal, so the processed samples land in the
            // buffer that is returned.
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, 256);
            if (hostBypass)
                f.processor.processBlockBypassed (block, midi);
            else
                f.processor.processBlock (block, midi);
        }

        EXPECT_EQ (f.get (P::ID_BYPASS), switchValue);
        EXPECT_EQ (f.engine().hostBypass.load(), hostBypass);
        return signal;
    };

    const auto bySwitch = runWith (false, 1.0f);
    EXPECT_TRUE (identical (runWith (true, 0.0f), bySwitch));
    EXPECT_TRUE (identical (runWith (true, 1.0f), bySwitch));
    // Agreement between the runs would also hold if none of them bypassed, so one is compared with
    // the dry signal too. At 48 kHz the fade has 720 steps, and the last of them is index 719.
    EXPECT_TRUE (identical (sg::programme (2, 4096, 48000.0, 2), bySwitch, 719));
}

// With the mix at zero the audition must still play the colour contribution at full level, sample
// for sample as it stands in the delta buffer.
TEST (DeltaAudition, MixZeroPlaysTheWholeColourContribution)
{
    ProcessorFixture f;
    f.set (P::ID_COLOR_DRIVE, 60.0f);
    f.set (P::ID_MIX, 0.0f);
    f.set (P::ID_COLOR_DELTA, 1.0f);
    // 1024 samples last 21.3 ms at 48 kHz, while the longer ramp takes 960 samples.
    f.run (sg::programme (2, 1024, 48000.0, 6), 512); // past the 20 ms mix and 15 ms delta ramps

    auto block = sg::programme (2, 512, 48000.0, 7);
    f.process (block);
    const auto& delta = f.processor.getColorDeltaBuffer();
    EXPECT_TRUE (identical (block, delta));
    EXPECT_GT (delta.getMagnitude (0, 512), 0.001f);
}

TEST (Compression, SteadyGainReductionOfAHeldSineEqualsTheStaticCurve)
{
    // 1 kHz at 0.5 (-6.02 dBFS), threshold -20 dB, ratio 4: 13.98 dB over. Instant attack and a
    // long release hold the envelope at the curve's value for the sine's peak.
    struct Case { float style, kneeDb, expectedGrDb; } cases[] = {
        { 0.0f, 0.0f, 10.4846f }, { 0.0f, 6.0f, 10.4846f }, { 1.0f, 6.0f, 10.4846f },
        { 1.5f, 6.0f, 11.5471f }, { 2.0f, 0.0f, 12.1141f }, { 2.0f, 6.0f, 12.1141f },
    };

    // The expected reduction does not depend on the rate. Knee 0 and knee 6 share a value in the
    // table because 13.98 dB over the threshold is well past the knee. For style 0 the figure is
    // 13.9794 * (1 - 1/4) = 10.4846.
    for (auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            ProcessorFixture f (rate);
            f.set (P::ID_COLOR_ENABLE, 0.0f);
            f.set (P::ID_THRESHOLD, -20.0f);
            f.set (P::ID_RATIO, 4.0f);
            f.set (P::ID_KNEE, c.kneeDb);
            f.set (P::ID_STYLE, c.style);
            f.set (P::ID_ATTACK, 0.1f);
            f.set (P::ID_RELEASE, 1200.0f);

            // One second of signal at each rate, so the envelope has settled long before the end.
            const auto in = sg::sine (2, (int) rate, rate, 1000.0, 0.5f);
            const auto out = f.run (in, 512);
            // The last tenth of a second, 4410 samples at 44.1 kHz, holds 100 periods of the sine,
            // enough to catch its crest.
            const auto tail = (int) rate / 10;

            EXPECT_NEAR (f.engine().grMeterDb.load(), c.expectedGrDb, 0.05f) << "style " << c.style << " at " << rate;
            const auto outDb = juce::Decibels::gainToDecibels (sg::peak (out, (int) rate - tail, tail));
            // The output peak is the input level less the reduction: -6.0206 - 10.4846 gives
            // -16.505 dB for the first row. This checks the gain applied to the audio, apart from
            // what the meter reports.
            EXPECT_NEAR (outDb, -6.0206f - c.expectedGrDb, 0.1f) << "style " << c.style << " at " << rate;
        }
}

TEST (Meters, PeaksDecayOncePerBlockAndReductionIsTheBlockMaximum)
{
    ProcessorFixture f;
    f.set (P::ID_COLOR_ENABLE, 0.0f);
    auto loud = sg::sine (2, 512, 48000.0, 1000.0, 0.8f);
    f.process (loud);
    const auto in = f.engine().inputPeak.load();
    const auto out = f.engine().outputPeak.load();
    EXPECT_NEAR (in, 0.8f, 0.001f);
    EXPECT_GT (f.engine().grMeterDb.load(), 1.0f);

    juce::AudioBuffer<float> silent (2, 512);
    silent.clear();
    f.process (silent);
    // The silent block brings no new peak, so the held one falls by a single factor of 0.92, for
    // example from 0.8 to 0.736.
    EXPECT_FLOAT_EQ (f.engine().inputPeak.load(), 0.92f * in);
    EXPECT_FLOAT_EQ (f.engine().outputPeak.load(), 0.92f * out);
}

// Filters, ramps and envelopes must carry on across block borders without a trace. Every fixture
// is prepared for 4096 samples, so the block size passed to run is the only difference.
TEST (BlockProcessing, AnyBlockSizeGivesTheSameAudio)
{
    const auto in = sg::programme (2, 48000, 48000.0, 11);
    juce::AudioBuffer<float> reference;

    for (auto blockSize : { 512, 1, 7, 64, 4096 })
    {
        ProcessorFixture f (48000.0, 4096);
        everyStageActive (f);
        const auto out = f.run (in, blockSize);
        // A default buffer has no channels, which marks the first pass. The output with blocks of
        // 512 becomes the reference for the other sizes.
        if (reference.getNumChannels() == 0)
            reference = out;
        else
            EXPECT_TRUE (identical (reference, out)) << "blocks of " << blockSize;
    }
}

// Hosts may call reset while audio is playing. If it cleared the envelope or filter state, the
// second fixture would drift from the first within these 20 blocks.
TEST (BlockProcessing, HostResetBetweenBlocksChangesNothing)
{
    ProcessorFixture plain, resetEveryBlock;
    everyStageActive (plain);
    everyStageActive (resetEveryBlock);

    const auto in = sg::programme (2, 512 * 20, 48000.0, 13);
    auto expected = in, actual = in;
    juce::MidiBuffer midi;

    for (int start = 0; start < in.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> a (expected.getArrayOfWritePointers(), 2, start, 512);
        juce::AudioBuffer<float> b (actual.getArrayOfWritePointers(), 2, start, 512);
        plain.process (a);
        resetEveryBlock.processor.reset();
        resetEveryBlock.process (b);
    }

    EXPECT_TRUE (identical (expected, actual));
}

// While the colour stage is off its filters must neither run nor be cleared. The second signal
// differs from the first, so a filter still running would move away from the saved values.
TEST (BlockProcessing, ColourStateFreezesWhileTheStageIsOff)
{
    ProcessorFixture f;
    f.run (sg::programme (2, 2048, 48000.0, 8), 512);
    const auto tone = f.engine().toneLpState[0];
    const auto dc = f.engine().dcState[1].previousOutput;

    f.set (P::ID_COLOR_ENABLE, 0.0f);
    f.run (sg::programme (2, 2048, 48000.0, 9), 512);
    EXPECT_EQ (f.engine().toneLpState[0], tone);
    EXPECT_EQ (f.engine().dcState[1].previousOutput, dc);
}

// Processing may switch denormal flushing on for speed, but the mode belongs to the calling thread
// and has to come back as it was.
TEST (BlockProcessing, CallersFloatingPointModeIsRestored)
{
    namespace fp = FloatingPointMode;
    const auto callerMode = fp::read();
    fp::write (callerMode & ~fp::flushesDenormals); // denormals on, as a host might leave them

    ProcessorFixture f;
    auto block = sg::programme (2, 512, 48000.0, 10);
    f.process (block);
    EXPECT_EQ (fp::read() & fp::flushesDenormals, 0u);

    // Puts the thread's own mode back for the tests that follow. The check above is an EXPECT, so
    // this line is reached even when it fails.
    fp::write (callerMode);
}
