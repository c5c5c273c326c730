#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <unordered_map>
#include <vector>

// The plug-in's store of presets and configuration: the nine factory presets, the user's preset
// files, the user default configuration and the identity of the current preset. Runs on the
// message thread (and on the constructing thread for the start-up default); never touched by the
// audio thread, whose parameter values it only changes through apvts.
class PresetManager
{
public:
    struct Preset
    {
        juce::String name;
        std::unordered_map<juce::String, float> values; // identifier -> value in the parameter's own units
        bool isUser = false;
        juce::File file;
    };

    explicit PresetManager (juce::AudioProcessorValueTreeState& state);

    void initFactoryPresets();
    void refreshUserPresets();

    // Both create their folder when nothing stands at its path; the path is returned either way.
    juce::File getAppDataDir() const;
    juce::File getPresetsDir() const;
    bool hasUserDefault() const;

    bool loadStateFromXmlFile (const juce::File& file);
    bool saveStateToXmlFile (const juce::File& target);
    void loadUserDefault();
    void applyPresetMap (const std::unordered_map<juce::String, float>& values);

    void loadFactoryPreset (int index);
    bool loadUserPreset (int index);
    void loadNextPreset();
    void loadPreviousPreset();
    bool saveUserPreset (const juce::String& name);
    void deleteCurrentUserPreset();
    void saveUserDefault();
    bool importPresetFile (const juce::File& file);
    juce::File exportPresetFile (const juce::File& chosen);

    juce::AudioProcessorValueTreeState& apvts;
    std::vector<Preset> factoryPresets;
    std::vector<Preset> userPresets;
    juce::String currentPresetName { "Default (Clean Studio)" };
    int currentIndex = 0;      // into userPresets when currentIsUser, else factoryPresets; -1 after a default or import
    bool currentIsUser = false;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
