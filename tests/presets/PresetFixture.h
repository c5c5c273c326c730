#pragma once

#include <gtest/gtest.h>

#include "helpers/HostBlob.h"
#include "helpers/ProcessorFixture.h"
#include "helpers/TempHome.h"
#include "processor/QuorvaneAudioProcessor.h"

#include <map>

// A processor (and so a preset manager) living in its own temporary HOME. The HOME is set before
// the processor exists, because the folders are resolved from it at construction.
class PresetFixture : public ::testing::Test
{
protected:
    PresetFixture() : processor (std::make_unique<QuorvaneAudioProcessor>()) {}

    // A new instance under the same HOME, as a host would create for the next track.
    void reopen()
    {
        processor.reset();
        processor = std::make_unique<QuorvaneAudioProcessor>();
    }

    PresetManager& presets() { return processor->presetManager; }

    juce::File appDataDir() const { return home.quorvaneFolder(); }
    juce::File presetsDir() const { return home.quorvaneFolder().getChildFile ("Presets"); }

    float value (const juce::String& id) { return processor->apvts.getRawParameterValue (id)->load(); }

    void set (const juce::String& id, float v) { ProcessorFixture::setParameter (*processor, id, v); }

    std::map<juce::String, float> allValues()
    {
        std::map<juce::String, float> values;
        for (auto* p : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                values[ranged->getParameterID()] = value (ranged->getParameterID());
        return values;
    }

    static juce::File writeText (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
        return file;
    }

    static juce::File writeBytes (const juce::File& file, const std::string& bytes)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    // A host state blob holding the document's bytes as they stand.
    static juce::MemoryBlock hostBlobOf (const std::string& document)
    {
        return ::hostBlobOf (document.data(), document.size());
    }

    // A parameter state document holding only the given values, as another instance might have saved it.
    static juce::String stateText (std::initializer_list<std::pair<const char*, const char*>> values,
                                   const juce::String& rootTag = "Parameters")
    {
        juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootTag + ">\n";
        for (const auto& [id, v] : values)
            text << "  <PARAM id=\"" << id << "\" value=\"" << v << "\"/>\n";
        return text + "</" + rootTag + ">\n";
    }

    struct CurrentPreset
    {
        juce::String name;
        int index;
        bool isUser;

        bool operator== (const CurrentPreset& o) const { return name == o.name && index == o.index && isUser == o.isUser; }
        friend std::ostream& operator<< (std::ostream& os, const CurrentPreset& c)
        {
            return os << "{\"" << c.name << "\", " << c.index << ", " << (c.isUser ? "user" : "factory") << "}";
        }
    };

    CurrentPreset current() { return { presets().currentPresetName, presets().currentIndex, presets().currentIsUser }; }

    TempHome home;
    std::unique_ptr<QuorvaneAudioProcessor> processor;
};
