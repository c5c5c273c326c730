/*
 * Checks what a QuorvaneAudioProcessor presents to its host and how its engine starts, restarts
 * and renders. The rendering cases set parameters first, then call prepareToPlay, then push stereo
 * blocks through processBlock; afterwards they read the engine, its smoothers and the fifos
 * directly as members. Each test builds its own objects, so none depends on what another left
 * behind. One case drives a bare CompressorEngine without a processor around it.
 */
#include <gtest/gtest.h>

#include "helpers/ProcessorFixture.h"
#include "processor/QuorvaneAudioProcessor.h"

namespace
{
    // Feeds one stereo sine block and discards the output, so callers look at the processor's
    // state afterwards. The phase restarts with each call, and the second channel runs one radian
    // ahead of the first.
    void runBlock (QuorvaneAudioProcessor& p, int numSamples, float level = 0.5f)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, level * std::sin (0.05f * (float) i + (float) ch));
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }
}

TEST (AudioProcessor, FreshInstanceIdentifiesItselfToTheHost)
{
    QuorvaneAudioProcessor p;
    EXPECT_EQ (p.getName(), "Quorvane");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());

    // The counts are asserted because the lines below dereference getBus, which returns null for
    // an index that has no bus.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);

    EXPECT_EQ (p.getBypassParameter(), p.apvts.getParameter ("bypass"));
}

// JUCE's LV2 client would write the host's enabled port into the bypass parameter before every
// block; there the plug-in offers none, and the port reaches processBlockBypassed instead.
TEST (AudioProcessor, EveryFormatButLv2MapsItsHostBypassOntoTheBypassParameter)
{
    using P = juce::AudioProcessor;
    for (const auto type : { P::wrapperType_Undefined, P::wrapperType_VST3, P::wrapperType_AudioUnit,
                             P::wrapperType_Standalone, P::wrapperType_LV2 })
    {
        P::setTypeOfNextNewPlugin (type);
        QuorvaneAudioProcessor p;
        // The type set above stays in force for later constructions, so it is put back at once;
        // otherwise processors built by other tests would take on this wrapper type.
        P::setTypeOfNextNewPlugin (P::wrapperType_Undefined);

        EXPECT_EQ (p.getBypassParameter(), type == P::wrapperType_LV2 ? nullptr : p.apvts.getParameter ("bypass")) << (int) type;
    }
}

TEST (AudioProcessor, LayoutsUpToTwoChannelsPerBusAreAccepted)
{
    QuorvaneAudioProcessor p;
    using Set = juce::AudioChannelSet;
    // Mono and stereo may be mixed freely between input and output, but one bus wider than two
    // channels is enough to refuse the whole layout, as the LCR to stereo row shows.
    struct Case { Set in; Set out; bool accepted; } cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), true },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::quadraphonic(), false },
        { Set::createLCR(), Set::stereo(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (AudioProcessor, PreparationSetsRampLengthsFromTheRate)
{
    // A zero, negative or NaN rate falls back to 44100. The last three columns are steps for 20,
    // 30 and 15 ms: at 44100 that gives 882, 1323 and 661.5, which is cut to 661 and not rounded
    // up.
    struct Case { double rate; int block; double engineRate; int twenty; int thirty; int fifteen; } cases[] = {
        { 0.0, 512, 44100.0, 882, 1323, 661 },
        { -1.0, 512, 44100.0, 882, 1323, 661 },
        { std::nan (""), 512, 44100.0, 882, 1323, 661 },
        { 48000.0, 256, 48000.0, 960, 1440, 720 },
        { 96000.0, 64, 96000.0, 1920, 2880, 1440 },
    };

    for (const auto& c : cases)
    {
        QuorvaneAudioProcessor p;
        p.prepareToPlay (c.rate, c.block);
        auto& e = p.engine;
        SCOPED_TRACE (c.rate);
        EXPECT_EQ (e.sampleRate, c.engineRate);
        for (auto* r : { &e.makeupSmoother, &e.mixSmoother, &e.driveSmoother, &e.warmthSmoother,
                         &e.toneSmoother, &e.impactSmoother })
            EXPECT_EQ (r->stepsToTarget, c.twenty);
        EXPECT_EQ (e.styleSmoother.stepsToTarget, c.thirty);
        EXPECT_EQ (e.bypassSmoother.stepsToTarget, c.fifteen);
        EXPECT_EQ (e.deltaSmoother.stepsToTarget, c.fifteen);
        // The coefficient has to follow the engine's rate, not the one passed in. For the fallback
        // rows it is exp(-5026.5483 / 44100), about 0.892.
        EXPECT_FLOAT_EQ (e.toneLpCoef, std::exp (-5026.5483f / (float) c.engineRate));
        EXPECT_EQ (p.getColorDeltaBuffer().getNumChannels(), 2);
        EXPECT_EQ (p.getColorDeltaBuffer().getNumSamples(), c.block);
    }
}

TEST (AudioProcessor, RepreparingWithTheSameSizeKeepsTheDeltaBufferMemory)
{
    QuorvaneAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    // Only the address is compared. A new rate with an unchanged block size must not reallocate,
    // so a pointer taken earlier stays valid.
    const auto* before = p.getColorDeltaBuffer().getReadPointer (0);
    p.prepareToPlay (44100.0, 256);
    EXPECT_EQ (p.getColorDeltaBuffer().getReadPointer (0), before);
}

TEST (AudioProcessor, PreparationAndReleaseRestartTheRunningStateButKeepSettings)
{
    QuorvaneAudioProcessor p;
    ProcessorFixture::setParameter (p, "autoGain", 1.0f);
    ProcessorFixture::setParameter (p, "bypass", 1.0f);
    ProcessorFixture::setParameter (p, "threshold", -30.0f);
    p.prepareToPlay (48000.0, 512);
    // 20 blocks of 512 are 10240 samples, about 213 ms at 48 kHz. This builds up makeup and fills
    // the input fifo, which the two checks below confirm; without them the zeros expected after
    // release would prove little.
    for (int i = 0; i < 20; ++i)
        runBlock (p, 512);

    EXPECT_GT (p.inputFifo.getNumReady(), 0);
    const auto makeup = p.engine.autoMakeupDb.load();
    EXPECT_GT (makeup, 0.0f);

    p.releaseResources();
    EXPECT_EQ (p.engine.envDb, 0.0f);
    EXPECT_EQ (p.engine.inputPeak.load(), 0.0f);
    EXPECT_EQ (p.engine.outputPeak.load(), 0.0f);
    EXPECT_EQ (p.engine.grMeterDb.load(), 0.0f);
    // The smoother lands on 1 because bypass is switched on: a restart jumps to the parameter's
    // value instead of ramping from zero.
    EXPECT_EQ (p.engine.bypassSmoother.current, 1.0f);
    EXPECT_EQ (p.inputFifo.getNumReady(), 0);
    EXPECT_EQ (p.outputFifo.getNumReady(), 0);
    EXPECT_EQ (p.colorDeltaFifo.getNumReady(), 0);
    // Settings and the learned makeup survive the release, so playback resumes at the same
    // automatic gain and does not have to find it again.
    EXPECT_EQ (p.engine.thresholdDb, -30.0f);
    EXPECT_EQ (p.engine.autoMakeupDb.load(), makeup);
    EXPECT_TRUE (p.engine.autoMakeupValid);
}

TEST (CompressorEngine, ResetJumpsMakeupToTheCurrentSettings)
{
    CompressorEngine e;
    e.autoGain = true;
    e.makeupDb = -90.0f;
    e.autoMakeupDb = 0.0f;
    // A ramp length of 100 gives the smoother something to ramp over, so a countdown of zero shows
    // that reset jumped. The target is 10^(-90/20) = 10^-4.5, about 0.0000316.
    e.makeupSmoother.setLength (100);
    e.reset();
    EXPECT_FLOAT_EQ (e.makeupSmoother.current, std::pow (10.0f, -4.5f));
    EXPECT_EQ (e.makeupSmoother.countdown, 0);

    e.autoGain = false;
    // At -100 dB the gain is exactly zero, not the 0.00001 that the plain formula would give.
    e.makeupDb = -100.0f;
    e.reset();
    EXPECT_EQ (e.makeupSmoother.current, 0.0f);
}

TEST (AudioProcessor, HostResetBetweenBlocksChangesNoOutput)
{
    auto render = [] (bool hostResets)
    {
        QuorvaneAudioProcessor p;
        ProcessorFixture::setParameter (p, "bandLow", 200.0f);
        ProcessorFixture::setParameter (p, "colorDrive", 60.0f);
        p.prepareToPlay (48000.0, 128);
        std::vector<float> out;
        for (int block = 0; block < 10; ++block)
        {
            // The reset falls after 5 * 128 = 640 samples, in the middle of a continuous sine. The
            // renders are compared sample for sample without tolerance, so clearing or restarting
            // anything that affects the left channel would show.
            if (hostResets && block == 5)
                p.reset();
            juce::AudioBuffer<float> buffer (2, 128);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 128; ++i)
                    buffer.setSample (ch, i, 0.8f * std::sin (0.03f * (float) (block * 128 + i)));
            juce::MidiBuffer midi;
            p.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 128);
        }
        return out;
    };

    EXPECT_EQ (render (false), render (true));
}

// The chain works in arrays the instance owns, so nothing is allocated per block; they must stay
// small enough that a session of many instances does not notice (the instance held 1800 bytes
// before the vector chain; its arrays may add at most 64 KiB).
TEST (AudioProcessor, InstanceStaysWithinItsMemoryBudget)
{
    // The limit is 1800 + 65536 = 67336 bytes. sizeof counts members stored inside the object, not
    // heap memory they own, such as the samples of a juce::AudioBuffer.
    EXPECT_LE (sizeof (QuorvaneAudioProcessor), 1800u + 64u * 1024u);
}
