/*
 * Connects the host's calls to the inherited signal chain and to a parameter tree that holds every
 * setting. The constructor caches where each parameter's value lives, and both block callbacks
 * then meet in one helper that copies those values into a fresh ChainSettings and runs the chain
 * on the buffer in place. Saving and loading go through the same tree, so a restored state reaches
 * the sound at a following block without a separate notification. The host prepares the processor
 * before it sends blocks.
 */
#include "QuorvaneAudioProcessor.h"

#include "InputSanitizer.h"
#include "ParameterStateXml.h"
#include "editor/QuorvaneAudioProcessorEditor.h"

// Built during dynamic initialisation, whose order across source files C++ leaves open, so a
// static initialiser elsewhere must not read these strings.
const juce::String QuorvaneAudioProcessor::ID_THRESHOLD { ParameterIds::threshold };
const juce::String QuorvaneAudioProcessor::ID_RATIO { ParameterIds::ratio };
const juce::String QuorvaneAudioProcessor::ID_ATTACK { ParameterIds::attack };
const juce::String QuorvaneAudioProcessor::ID_RELEASE { ParameterIds::release };
const juce::String QuorvaneAudioProcessor::ID_KNEE { ParameterIds::knee };
const juce::String QuorvaneAudioProcessor::ID_MAKEUP { ParameterIds::makeup };
const juce::String QuorvaneAudioProcessor::ID_MIX { ParameterIds::mix };
const juce::String QuorvaneAudioProcessor::ID_STYLE { ParameterIds::style };
const juce::String QuorvaneAudioProcessor::ID_STYLE_LOCK { ParameterIds::styleLock };
const juce::String QuorvaneAudioProcessor::ID_AUTO_GAIN { ParameterIds::autoGain };
const juce::String QuorvaneAudioProcessor::ID_COLOR_ENABLE { ParameterIds::colorEnable };
const juce::String QuorvaneAudioProcessor::ID_COLOR_DRIVE { ParameterIds::colorDrive };
const juce::String QuorvaneAudioProcessor::ID_COLOR_WARMTH { ParameterIds::colorWarmth };
const juce::String QuorvaneAudioProcessor::ID_COLOR_TONE { ParameterIds::colorTone };
const juce::String QuorvaneAudioProcessor::ID_BAND_LOW { ParameterIds::bandLow };
const juce::String QuorvaneAudioProcessor::ID_BAND_HIGH { ParameterIds::bandHigh };
const juce::String QuorvaneAudioProcessor::ID_BYPASS { ParameterIds::bypass };
const juce::String QuorvaneAudioProcessor::ID_COLOR_DELTA { ParameterIds::colorDelta };
const juce::String QuorvaneAudioProcessor::ID_COLOR_IMPACT { ParameterIds::colorImpact };
const juce::String QuorvaneAudioProcessor::ID_CHART_ENABLE { ParameterIds::chartEnable };

// Members are built in the order the header declares them: apvts has to stay ahead of
// presetManager, which receives it here. The null argument means the tree has no undo manager.
QuorvaneAudioProcessor::QuorvaneAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, juce::Identifier ("Parameters"), createParameterLayout()),
      presetManager (apvts)
{
    // Looking the pointers up once spares the audio thread a search by ID in every block. An ID
    // missing from the layout would give a null pointer, which the block loop dereferences
    // unchecked, so each spec needs its parameter.
    for (size_t i = 0; i < parameterSources.size(); ++i)
    {
        const auto& spec = ParameterSpecs::all()[i];
        parameterSources[i] = { apvts.getRawParameterValue (spec.id), spec.field };
    }

    // Last, so that a saved default configuration replaces the layout defaults.
    presetManager.loadUserDefault();
}

QuorvaneAudioProcessor::~QuorvaneAudioProcessor() = default;

void QuorvaneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    prepare (sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels());
}

void QuorvaneAudioProcessor::releaseResources()
{
    release();
}

// Only the main buses are checked, and input and output need not match: mono in with stereo out is
// accepted.
bool QuorvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The engine's detector, crossover and colouration states serve at most two channels.
    for (const auto& set : { layouts.getMainInputChannelSet(), layouts.getMainOutputChannelSet() })
        if (set.size() > 2)
            return false;

    return true;
}

void QuorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processBlockWithHostBypass (buffer, false);
}

void QuorvaneAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processBlockWithHostBypass (buffer, true);
}

void QuorvaneAudioProcessor::processBlockWithHostBypass (juce::AudioBuffer<float>& buffer, bool hostBypass)
{
    // Output channels without an input can arrive holding leftovers. With one input and two
    // outputs, channel 1 is zeroed here before the chain reads the buffer.
    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        if (ch < buffer.getNumChannels())
            buffer.clear (ch, 0, buffer.getNumSamples());

    ChainSettings settings;
    settings.hostBypass = hostBypass;
    // Each load is whole but unordered against the others, so a block that overlaps a preset
    // change may mix old and new settings.
    for (const auto& source : parameterSources)
        settings.*source.field = source.value->load (std::memory_order_relaxed);

    process (settings, buffer);
}

juce::AudioProcessorParameter* QuorvaneAudioProcessor::getBypassParameter() const
{
    // JUCE's LV2 client writes the host's enabled port into the bypass parameter before every
    // block, which would undo a bypass set from the editor or by automation. Without a bypass
    // parameter it calls processBlockBypassed while the port is off instead, and the plug-in's own
    // "bypass" stays an ordinary parameter. Every other format maps its host bypass onto "bypass".
    if (wrapperType == wrapperType_LV2)
        return nullptr;

    return apvts.getParameter (ID_BYPASS);
}

juce::AudioProcessorEditor* QuorvaneAudioProcessor::createEditor()
{
    return new QuorvaneAudioProcessorEditor (*this);
}

void QuorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState brings the tree up to date with the current parameter values first, so recent
    // automation is saved too.
    const auto state = apvts.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void QuorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Eight header bytes, two little-endian 32-bit words, precede the text, so nine is the
    // smallest size that holds any.
    if (data == nullptr || sizeInBytes < 9)
        return;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return;

    // A stored count above the int range turns negative in the cast and is refused with zero.
    const auto count = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (count <= 0 || bytes[8] == 0)
        return;

    // The stored count may exceed what was delivered: a count of 500 in a 100-byte blob reads 92
    // bytes, never past the end.
    const auto length = (size_t) juce::jmin (count, sizeInBytes - 8);

    // The same bound as a state file: past it the text is refused unread.
    if (length > (size_t) ParameterStateXml::maximumBytes)
        return;

    // Malformed text yields no document, and the current state then stays as it is.
    if (const auto xml = ParameterStateXml::parse (ParameterStateXml::textFromUtf8 (bytes + 8, length)))
        ParameterStateXml::restore (apvts, *xml);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuorvaneAudioProcessor();
}
