/*
 * Drives one processor through its parameter tree, prepareToPlay and processBlock. The rate and
 * block size of the latest preparation are remembered, so settling can prepare again with the same
 * values.
 */
#include "ProcessorFixture.h"

#include "BlockRunner.h"

ProcessorFixture::ProcessorFixture (double rate, int blockSize, int numChannels)
    : sampleRate (rate), maxBlockSize (blockSize)
{
    // The layout is chosen before prepareToPlay, so preparation already sees one channel per bus.
    if (numChannels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        processor.setBusesLayout (mono);
    }

    processor.prepareToPlay (rate, blockSize);
}

void ProcessorFixture::setParameter (QuorvaneAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    // The host-facing setter takes a 0 to 1 value, hence the conversion; id must name an existing
    // parameter.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void ProcessorFixture::set (const juce::String& id, float value)
{
    setParameter (processor, id, value);
}

float ProcessorFixture::get (const juce::String& id) const
{
    return processor.apvts.getRawParameterValue (id)->load();
}

void ProcessorFixture::prepare (double rate, int blockSize)
{
    sampleRate = rate;
    maxBlockSize = blockSize;
    processor.prepareToPlay (rate, blockSize);
}

void ProcessorFixture::process (juce::AudioBuffer<float>& block)
{
    processor.processBlock (block, midi);
}

juce::AudioBuffer<float> ProcessorFixture::run (const juce::AudioBuffer<float>& signal, int blockSize)
{
    return runInBlocks (*this, signal, blockSize);
}

void ProcessorFixture::readParameters()
{
    // Zero samples, but the channel count still matches the processor's outputs.
    juce::AudioBuffer<float> empty (processor.getTotalNumOutputChannels(), 0);
    process (empty);
}

void ProcessorFixture::settleAtCurrentParameters()
{
    // Reading comes first: preparing alone would start from the settings of the last block.
    readParameters();
    processor.prepareToPlay (sampleRate, maxBlockSize);
}
