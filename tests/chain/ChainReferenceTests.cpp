/*
 * Renders a fixed test signal through the chain for every row of a settings table and compares the
 * result with a stored file per row. runCase sets up a ChainFixture with the chosen kernels,
 * applies the row's settings and any timed changes, and processes the signal in blocks. The test
 * repeats the table for each kernel set and reports the largest deviation in a case. In recording
 * mode the same renders go to the files instead, so signal, table and file format have to stay in
 * step with what is stored.
 */
#include <gtest/gtest.h>

#include "helpers/ChainKernelRunner.h"
#include "helpers/ChainFixture.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

// The chain's output for a table of settings, recorded once from a known-good build and kept in
// tests/chain/reference/. Any later change to how the chain computes (reordered arithmetic,
// vector code, other math functions) must stay within 1e-5 of these on every sample.
//
// To record them again (only when the sound is meant to change), run this binary with
// QUORVANE_RECORD_CHAIN_REFERENCE=1; it then writes the files instead of comparing.

namespace
{
    // Five blocks of 512. The signal's last level step comes at frame 2000, so the final 560
    // frames run at a steady low level.
    constexpr int defaultFrames = 2560;
    constexpr float tolerance = 1.0e-5f;
    // Four characters without a terminating zero, so sizeof gives exactly the 4 bytes that the
    // file starts with.
    constexpr char magic[4] = { 'Q', 'C', 'R', '1' };

    struct Setting { const char* id; float value; };
    // A parameter change due at a frame. A case must list its changes in ascending order of frame,
    // because runCase walks them once from front to back and a later one in front would hold up
    // those behind it.
    struct Change { int frame; const char* id; float value; };

    // Rows are filled in member order and may stop after settings, leaving the rest at their
    // defaults. A row that sets numFrames must therefore spell out changes and settle as well.
    struct Case
    {
        // Also the name of the reference file, so it has to be unique and usable as a file name.
        const char* name;
        double rate;
        int numChannels;
        int blockSize;
        std::vector<Setting> settings;
        std::vector<Change> changes = {};
        bool settle = true; // false: the settings are automated after preparation, so ramps run at the start
        // Must match the frame count stored in the reference file, or readReference rejects it.
        int numFrames = defaultFrames;
    };

    const std::vector<Setting> everyStage {
        { "colorEnable", 1.0f }, { "colorDrive", 60.0f }, { "bandLow", 80.0f }, { "bandHigh", 12000.0f },
        { "style", 1.5f }, { "autoGain", 1.0f }, { "mix", 70.0f }, { "colorTone", 20.0f },
    };

    const std::vector<Case>& cases()
    {
        // Built on the first call and shared by all later ones, so references to its rows stay
        // valid for the whole run.
        static const std::vector<Case> table {
            { "defaults", 48000.0, 2, 512, {} },
            { "fetHardKnee", 48000.0, 2, 512, { { "style", 0.0f }, { "knee", 0.0f } } },
            { "fetWideKnee", 48000.0, 2, 512, { { "style", 0.0f }, { "knee", 20.0f }, { "threshold", -25.0f } } },
            { "fetOptoBlend", 48000.0, 2, 512, { { "style", 0.5f }, { "knee", 6.0f } } },
            { "optoHardKnee", 48000.0, 2, 512, { { "style", 1.0f }, { "knee", 0.0f }, { "release", 10.0f } } },
            { "optoWideKnee", 48000.0, 2, 512, { { "style", 1.0f }, { "knee", 20.0f }, { "release", 30.0f } } },
            { "optoTubeBlend", 48000.0, 2, 512, { { "style", 1.5f }, { "knee", 6.0f }, { "release", 20.0f } } },
            { "tubeHardKnee", 48000.0, 2, 512, { { "style", 2.0f }, { "knee", 0.0f }, { "threshold", -30.0f } } },
            { "tubeWideKnee", 48000.0, 2, 512, { { "style", 2.0f }, { "knee", 20.0f }, { "ratio", 8.0f } } },
            { "autoGainFet", 48000.0, 2, 512, { { "autoGain", 1.0f } } },
            { "autoGainOpto", 48000.0, 2, 512, { { "autoGain", 1.0f }, { "style", 1.0f }, { "threshold", -30.0f }, { "ratio", 8.0f } } },
            { "autoGainTubeExtreme", 48000.0, 2, 512, { { "autoGain", 1.0f }, { "style", 2.0f }, { "threshold", -60.0f },
                                                       { "ratio", 20.0f }, { "knee", 0.0f }, { "attack", 0.1f }, { "release", 10.0f } } },
            { "slowTimesWithMakeup", 48000.0, 2, 512, { { "attack", 200.0f }, { "release", 1200.0f }, { "makeup", 12.0f } } },
            { "makeupCut", 48000.0, 2, 512, { { "makeup", -12.0f }, { "ratio", 1.0f } } },
            { "colourOff", 48000.0, 2, 512, { { "colorEnable", 0.0f } } },
            { "colourHotBright", 48000.0, 2, 512, { { "colorDrive", 100.0f }, { "colorWarmth", 100.0f },
                                                   { "colorImpact", 200.0f }, { "colorTone", 50.0f } } },
            { "colourColdDarkTube", 48000.0, 2, 512, { { "colorDrive", 100.0f }, { "colorWarmth", 0.0f }, { "colorImpact", 200.0f },
                                                      { "colorTone", -50.0f }, { "style", 2.0f } } },
            { "colourOptoMidTone", 48000.0, 2, 512, { { "colorDrive", 45.0f }, { "colorTone", -10.0f }, { "style", 1.0f } } },
            { "colourBarelyOn", 48000.0, 2, 512, { { "colorDrive", 0.5f }, { "colorImpact", 1.0f } } },
            { "colourDriveZero", 48000.0, 2, 512, { { "colorDrive", 0.0f } } },
            { "bandLimits", 48000.0, 2, 512, { { "bandLow", 80.0f }, { "bandHigh", 12000.0f } } },
            { "bandLowOnly", 48000.0, 2, 512, { { "bandLow", 200.0f } } },
            { "bandHighOnly", 48000.0, 2, 512, { { "bandHigh", 5000.0f } } },
            { "bandNarrow", 48000.0, 2, 512, { { "bandLow", 1000.0f }, { "bandHigh", 1002.0f }, { "threshold", -40.0f } } },
            { "mixHalf", 48000.0, 2, 512, { { "mix", 50.0f }, { "threshold", -30.0f } } },
            { "mixZero", 48000.0, 2, 512, { { "mix", 0.0f } } },
            { "deltaAudition", 48000.0, 2, 512, { { "colorDelta", 1.0f }, { "mix", 70.0f }, { "colorDrive", 60.0f } } },
            { "deltaMixZero", 48000.0, 2, 512, { { "colorDelta", 1.0f }, { "mix", 0.0f } } },
            { "deltaColourOff", 48000.0, 2, 512, { { "colorDelta", 1.0f }, { "colorEnable", 0.0f } } },
            { "bypassMidStream", 48000.0, 2, 512, { { "colorDrive", 80.0f } },
              { { 700, "bypass", 1.0f }, { 1700, "bypass", 0.0f } } },
            { "deltaSwitchedMidStream", 48000.0, 2, 256, { { "colorDrive", 60.0f }, { "colorEnable", 0.0f } },
              { { 600, "colorDelta", 1.0f }, { 1500, "colorDelta", 0.0f } } },
            { "settingsMoveMidStream", 48000.0, 2, 128, {},
              { { 400, "style", 2.0f }, { 700, "bandLow", 120.0f }, { 700, "bandHigh", 9000.0f }, { 1000, "colorDrive", 90.0f },
                { 1300, "colorTone", -50.0f }, { 1500, "mix", 40.0f }, { 1700, "makeup", 6.0f }, { 1900, "style", 0.7f },
                { 2100, "colorImpact", 0.0f }, { 2300, "threshold", -35.0f } } },
            { "rampsFromTheDefaults", 48000.0, 2, 512, everyStage, {}, false },
            { "everyStage44k", 44100.0, 2, 512, everyStage },
            { "everyStage48k", 48000.0, 2, 512, everyStage },
            { "everyStage96k", 96000.0, 2, 512, everyStage },
            { "everyStageBlocksOf1", 48000.0, 2, 1, everyStage },
            { "everyStageBlocksOf7", 48000.0, 2, 7, everyStage },
            { "everyStageBlocksOf333", 44100.0, 2, 333, everyStage },
            { "defaultsBlocksOf61At96k", 96000.0, 2, 61, {} },
            { "monoDefaults", 48000.0, 1, 512, {} },
            { "monoEveryStage", 48000.0, 1, 100, everyStage },
            // Long enough for the OPTO release to come within 0.001 dB of 0 dB, where it slows down.
            { "optoReleaseSettlesNearZero", 48000.0, 2, 512, { { "style", 1.0f }, { "release", 10.0f } }, {}, true, 9600 },
        };
        return table;
    }

    // Stereo programme up to 0 dBFS: a low and a high partial with noise, in level steps that cross
    // the threshold both ways, a quiet stretch below the knee, a stretch of digital silence, and
    // then a level under the threshold for as long as the case runs.
    juce::AudioBuffer<float> referenceSignal (double rate, int numChannels, int numFrames)
    {
        juce::AudioBuffer<float> b (numChannels, numFrames);
        // The fixed seed makes the noise the same on every run. Both channels draw from this one
        // generator, channel 0 first, so a mono case gets the same first channel as a stereo one,
        // while the noise in channel 1 depends on numFrames.
        juce::Random random (2718);

        // The steps are counted in frames, not in time, so at 96 kHz each lasts half as long as at
        // 48 kHz.
        auto levelAt = [] (int i)
        {
            if (i < 300) return 0.25f;
            if (i < 900) return 1.0f;
            if (i < 1300) return 0.02f;
            if (i < 1500) return 0.0f;
            if (i < 2000) return 0.5f;
            return 0.1f;
        };

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numFrames; ++i)
            {
                // The time is computed afresh from the index, in double, so no rounding error
                // builds up along the signal.
                const auto t = (double) i / rate;
                // Channel 1 gets 330 Hz with a phase offset, and 5600 Hz instead of 6300 below, so
                // swapped or mixed channels show up as a difference.
                const auto low = std::sin (juce::MathConstants<double>::twoPi * (220.0 + 110.0 * ch) * t + 0.3 * ch);
                const auto high = std::sin (juce::MathConstants<double>::twoPi * (6300.0 - 700.0 * ch) * t);
                const auto noise = random.nextFloat() * 2.0f - 1.0f;
                // The weights 0.5, 0.2 and 0.3 add up to 1, which bounds the peak at the level
                // itself: full scale at level 1, about -34 dBFS at 0.02.
                b.setSample (ch, i, levelAt (i) * ((float) (0.5 * low + 0.2 * high) + 0.3f * noise));
            }

        return b;
    }

    // Renders one case from a new fixture, so no state passes between cases or kernel sets, and
    // returns the processed signal.
    juce::AudioBuffer<float> runCase (const Case& c, const ChainKernels& kernels)
    {
        ChainFixture f (c.rate, c.blockSize, c.numChannels);
        // Replaces the kernels before any audio is processed, so the whole render uses one set.
        // Only the address is stored, so the set must outlive the fixture.
        f.processor.chainKernels = &kernels;

        if (c.settle)
        {
            for (const auto& s : c.settings)
                f.set (s.id, s.value);
            // Puts the chain at the settings just made, so the first frame already runs at the
            // target values without a ramp.
            f.settleAtCurrentParameters();
        }
        else
        {
            // The defaults are read first and the settings made afterwards. The first block then
            // sees them as changes and ramps towards them, which would not happen in the other
            // order.
            f.readParameters();
            for (const auto& s : c.settings)
                f.set (s.id, s.value);
        }

        auto audio = referenceSignal (c.rate, c.numChannels, c.numFrames);
        auto pending = c.changes.begin();

        // Settings change between blocks, as host automation does: at the first block boundary at
        // or after the frame the table gives.
        for (int start = 0; start < c.numFrames; start += c.blockSize)
        {
            // With blocks of 256, a change at frame 600 waits for the block starting at 768.
            // Changes with the same frame are applied together, in table order. One placed after
            // the start of the last block would never be applied.
            for (; pending != c.changes.end() && pending->frame <= start; ++pending)
                f.set (pending->id, pending->value);

            // Refers to the memory of audio, so the chain writes its output over the input. The
            // last block may be shorter: 2560 frames in blocks of 333 end with one of 229.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), c.numChannels, start,
                                            std::min (c.blockSize, c.numFrames - start));
            f.process (block);
        }

        return audio;
    }

    juce::File referenceFile (const Case& c)
    {
        return juce::File (QUORVANE_CHAIN_REFERENCE_DIR).getChildFile (juce::String (c.name) + ".f32");
    }

    // Little-endian: "QCR1", channel count and frame count as 32-bit integers, then each channel's
    // samples as 32-bit floats.
    bool writeReference (const juce::File& file, const juce::AudioBuffer<float>& audio)
    {
        // The file is put together in memory and written in one go. JUCE's streams write writeInt
        // and writeFloat in little-endian order on every processor.
        juce::MemoryOutputStream out;
        out.write (magic, sizeof (magic));
        out.writeInt (audio.getNumChannels());
        out.writeInt (audio.getNumSamples());
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                out.writeFloat (audio.getSample (ch, i));
        // False when the file cannot be written, which ends the recording run at the caller's
        // ASSERT.
        return file.replaceWithData (out.getData(), out.getDataSize());
    }

    // Loads a reference into audio. Returns false, with audio untouched, when the file is missing,
    // has another header, or does not fit the expected frame count.
    bool readReference (const juce::File& file, int numFrames, juce::AudioBuffer<float>& audio)
    {
        juce::MemoryBlock data;
        // The size is tested before memcmp runs, so a file shorter than the 12-byte header is
        // turned down without reading past its end.
        if (! file.loadFileAsData (data) || data.getSize() < 12 || std::memcmp (data.getData(), magic, 4) != 0)
            return false;

        // The stream reads straight from data without a copy, so data has to live as long as the
        // stream does.
        juce::MemoryInputStream in (data, false);
        in.skipNextBytes (4);
        const auto numChannels = in.readInt();
        const auto numSamples = in.readInt();
        // The length must match exactly, which turns down files that were cut short or have extra
        // bytes. A stereo case of 2560 frames takes 12 + 2 * 2560 * 4 = 20492 bytes. The counts
        // are checked first, so the product is formed only from sensible values.
        if (numChannels < 1 || numChannels > 2 || numSamples != numFrames
            || data.getSize() != 12 + (size_t) numChannels * (size_t) numSamples * 4)
            return false;

        audio.setSize (numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                audio.setSample (ch, i, in.readFloat());
        return true;
    }

    bool recording()
    {
        const auto* flag = std::getenv ("QUORVANE_RECORD_CHAIN_REFERENCE");
        // Only the exact text 1 switches recording on. An unset variable, 0 or any other word
        // leaves the test comparing, so the references are not overwritten by chance.
        return flag != nullptr && std::strcmp (flag, "1") == 0;
    }

    // Every instruction set this processor runs (the widest alone when recording), so that the
    // baseline kernels are checked on a machine that would pick wider ones.
    std::vector<const ChainKernels*> kernelSets()
    {
        // One set is enough here: the file name does not include the kernels, so a second set
        // would overwrite what the first had recorded.
        if (recording())
            return { &ChainKernels::forThisProcessor() };
        return ChainKernelRunner::everyKernelSet();
    }
}

// Each kernel set is held to the same files, so the sets may differ from the recording by the
// tolerance, but are not compared with each other directly.
TEST (ChainReference, OutputStaysWithinOneHundredThousandthOfTheRecordedChain)
{
    for (const auto* kernels : kernelSets())
    {
        for (const auto& c : cases())
        {
            const auto out = runCase (c, *kernels);

            if (recording())
            {
                ASSERT_TRUE (writeReference (referenceFile (c), out)) << c.name;
                continue;
            }

            juce::AudioBuffer<float> expected;
            // An unreadable file ends the whole test at this case, since there is nothing to
            // compare with. A deviation found further down is only noted, and the remaining cases
            // still run.
            ASSERT_TRUE (readReference (referenceFile (c), c.numFrames, expected)) << c.name << ": missing or malformed reference file";
            // The loops below index expected with the channels of out, so the two counts must
            // agree before they start.
            ASSERT_EQ (expected.getNumChannels(), out.getNumChannels()) << c.name;

            float largest = 0.0f;
            int worstChannel = 0, worstFrame = 0;

            for (int ch = 0; ch < out.getNumChannels(); ++ch)
                for (int i = 0; i < c.numFrames; ++i)
                {
                    const auto d = std::abs (out.getSample (ch, i) - expected.getSample (ch, i));
                    // A NaN difference must fail too.
                    if (! (d <= largest))
                    {
                        // Infinity stands in for NaN because it is sure to fail the check and
                        // stays the largest. A stored NaN would be replaced by the next ordinary
                        // difference, since no comparison with it holds, and the failure would be
                        // lost.
                        largest = std::isnan (d) ? std::numeric_limits<float>::infinity() : d;
                        worstChannel = ch;
                        worstFrame = i;
                    }
                }

            // One check per case instead of one per sample, so a failure gives a single message
            // with the worst frame and both values.
            EXPECT_LE (largest, tolerance) << c.name << " (" << kernels->name << "): channel " << worstChannel
                                           << ", frame " << worstFrame << ", expected " << expected.getSample (worstChannel, worstFrame)
                                           << ", got " << out.getSample (worstChannel, worstFrame);
        }
    }

    // Marks a recording run as skipped, so that it does not count as a passed comparison.
    if (recording())
        GTEST_SKIP() << "recorded " << cases().size() << " reference outputs in " << QUORVANE_CHAIN_REFERENCE_DIR;
}
