#include "ChainDriver.h"

#include "BlockRunner.h"

#include <stdexcept>

namespace
{
    const ParameterSpec& specFor (const juce::String& id)
    {
        const auto* spec = ParameterSpecs::find (id.toRawUTF8());
        if (spec == nullptr)
            throw std::invalid_argument ("no parameter " + id.toStdString());
        return *spec;
    }
}

ChainDriver::ChainDriver (double rate, int blockSize, int channels)
    : sampleRate (rate), maxBlockSize (blockSize), numChannels (channels)
{
    // The tree starts from each default read back through its normalised value.
    for (const auto& spec : ParameterSpecs::all())
    {
        const juce::NormalisableRange<float> range (spec.min, spec.max, spec.interval, spec.skew);
        settings.*spec.field = range.snapToLegalValue (range.convertFrom0to1 (range.convertTo0to1 (range.snapToLegalValue (spec.defaultValue))));
    }

    processor.prepare (rate, blockSize, numChannels);
}

float ChainDriver::asParameterTreeStores (const ParameterSpec& spec, float value)
{
    // A switch's range is 0 to 1 in steps of 1, so it takes the same path and holds 0 or 1.
    const juce::NormalisableRange<float> range (spec.min, spec.max, spec.interval, spec.skew);
    auto normalise = [&range] (float v) { return range.convertTo0to1 (range.snapToLegalValue (v)); };
    auto denormalise = [&range] (float n) { return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, n))); };

    // The host sets the normalised value, the parameter keeps it in its own units, and the tree
    // reads the parameter's normalised value back into its units.
    return denormalise (normalise (denormalise (normalise (value))));
}

void ChainDriver::set (const juce::String& id, float value)
{
    const auto& spec = specFor (id);
    settings.*spec.field = asParameterTreeStores (spec, value);
}

float ChainDriver::get (const juce::String& id) const
{
    return settings.*specFor (id).field;
}

void ChainDriver::prepare (double rate, int blockSize)
{
    sampleRate = rate;
    maxBlockSize = blockSize;
    processor.prepare (rate, blockSize, numChannels);
}

void ChainDriver::process (juce::AudioBuffer<float>& block)
{
    processor.process (settings, block);
}

juce::AudioBuffer<float> ChainDriver::run (const juce::AudioBuffer<float>& signal, int blockSize)
{
    return runInBlocks (*this, signal, blockSize);
}

void ChainDriver::readParameters()
{
    juce::AudioBuffer<float> empty (numChannels, 0);
    process (empty);
}

void ChainDriver::settleAtCurrentParameters()
{
    readParameters();
    prepare (sampleRate, maxBlockSize);
}
