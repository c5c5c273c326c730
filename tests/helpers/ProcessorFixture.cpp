#include "ProcessorFixture.h"

ProcessorFixture::ProcessorFixture (double rate, int blockSize, int numChannels)
    : sampleRate (rate), maxBlockSize (blockSize)
{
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
    juce::AudioBuffer<float> output (signal);
    juce::AudioBuffer<float> block (signal.getNumChannels(), blockSize);

    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        const auto n = std::min (blockSize, signal.getNumSamples() - start);
        block.setSize (signal.getNumChannels(), n, false, false, true);
        for (int ch = 0; ch < signal.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, signal, ch, start, n);

        process (block);

        for (int ch = 0; ch < signal.getNumChannels(); ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }

    return output;
}

void ProcessorFixture::readParameters()
{
    juce::AudioBuffer<float> empty (processor.getTotalNumOutputChannels(), 0);
    process (empty);
}

void ProcessorFixture::settleAtCurrentParameters()
{
    readParameters();
    processor.prepareToPlay (sampleRate, maxBlockSize);
}
