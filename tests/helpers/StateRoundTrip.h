#pragma once

#include "processor/QuorvaneAudioProcessor.h"

#include <array>
#include <map>
#include <string>
#include <vector>

// What a load leaves in the parameter state, and the four ways the plug-in saves a state and loads
// it again. Shared by the round-trip tests and the fuzz targets, which both require that whatever
// one load accepts comes back from every save exactly.
namespace StateRoundTrip
{
    using Values = std::map<juce::String, float>;
    using Texts = std::vector<std::string>;

    inline Values valuesOf (QuorvaneAudioProcessor& processor)
    {
        Values values;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values[ranged->getParameterID()] = processor.apvts.getRawParameterValue (ranged->getParameterID())->load();
        return values;
    }

    namespace detail
    {
        // Every byte up to the terminator (the framework's own count stops at an overlong zero).
        inline std::string bytesOf (const juce::String& s) { return s.toRawUTF8(); }

        // valueIsParameters: the tree is the PARAM a parameter is bound to (see textsOf).
        inline void collect (const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState* root,
                             bool valueIsParameters, Texts& texts)
        {
            texts.push_back ("<" + bytesOf (tree.getType().toString()));

            for (int i = 0; i < tree.getNumProperties(); ++i)
            {
                const auto name = tree.getPropertyName (i);
                if (valueIsParameters && name.toString() == "value")
                    continue;

                texts.push_back (" " + bytesOf (name.toString()));
                texts.push_back ("=" + bytesOf (tree[name].toString()));
            }

            // The framework binds each parameter to the last child naming it.
            std::map<juce::String, int> bound;
            if (root != nullptr)
                for (int i = 0; i < tree.getNumChildren(); ++i)
                    if (const auto id = tree.getChild (i)["id"].toString(); root->getParameter (id) != nullptr)
                        bound[id] = i;

            for (int i = 0; i < tree.getNumChildren(); ++i)
            {
                const auto child = tree.getChild (i);
                const auto found = bound.find (child["id"].toString());
                collect (child, nullptr, found != bound.end() && found->second == i, texts);
            }

            texts.push_back ("/");
        }
    }

    // Every tag name, attribute name and attribute value of the state, in order, as UTF-8 bytes.
    // The "value" of the last child naming a parameter (the one the parameter is bound to) is left
    // out: the framework writes it only when that parameter moves, so whether it is there, where it
    // stands and what it says depends on the instance (a clamped "4.04" stays in an instance whose
    // ratio already stood at 4 and becomes "4.0" in one where it did not; a child loaded without
    // "value" gets one appended once its parameter moves). It is compared as the parameter's value
    // (valuesOf) instead.
    inline Texts textsOf (QuorvaneAudioProcessor& processor)
    {
        Texts texts;
        detail::collect (processor.apvts.copyState(), &processor.apvts, false, texts);
        return texts;
    }

    // Where two lists first differ, printable (bytes outside ASCII as \xNN); empty when the same.
    inline std::string differenceBetween (const Texts& expected, const Texts& actual)
    {
        const auto printable = [] (const std::string& s)
        {
            std::string out;
            for (const auto c : s.substr (0, 200))
            {
                char hex[5];
                std::snprintf (hex, sizeof (hex), "\\x%02x", (unsigned char) c);
                out += (unsigned char) c >= 0x20 && (unsigned char) c < 0x7f ? std::string (1, c) : std::string (hex);
            }
            return out + (s.size() > 200 ? "..." : "");
        };

        for (size_t i = 0; i < std::max (expected.size(), actual.size()); ++i)
        {
            const auto* e = i < expected.size() ? &expected[i] : nullptr;
            const auto* a = i < actual.size() ? &actual[i] : nullptr;

            if (e == nullptr || a == nullptr || *e != *a)
            {
                // With the texts before it, which tell the element.
                std::string before;
                for (auto k = i > 6 ? i - 6 : 0; k < i && k < expected.size(); ++k)
                    before += "'" + printable (expected[k]) + "' ";

                return "text " + std::to_string (i) + ": expected " + (e != nullptr ? "'" + printable (*e) + "'" : "nothing")
                       + ", got " + (a != nullptr ? "'" + printable (*a) + "'" : "nothing") + " (after " + before + ")";
            }
        }

        return {};
    }

    struct SavePath
    {
        const char* name;
        // Saves the state of `from` this way (a host save into blob); false when nothing was saved.
        bool (*save) (QuorvaneAudioProcessor& from, juce::MemoryBlock& blob);
        // Loads that save into `into` (the same or another instance under the same HOME); false when
        // the load reported a refusal (a host learns nothing: there the texts and values tell).
        bool (*load) (QuorvaneAudioProcessor& into, const juce::MemoryBlock& blob);
    };

    inline juce::File exportChosen (QuorvaneAudioProcessor& p) { return p.presetManager.getAppDataDir().getChildFile ("Exported round trip"); }

    // Host save and restore; a user preset; the user default; an exported file, imported.
    inline const std::array<SavePath, 4>& savePaths()
    {
        static const std::array<SavePath, 4> paths { {
            { "host state",
              [] (QuorvaneAudioProcessor& from, juce::MemoryBlock& blob) { from.getStateInformation (blob); return blob.getSize() > 0; },
              [] (QuorvaneAudioProcessor& into, const juce::MemoryBlock& blob)
              {
                  into.setStateInformation (blob.getData(), (int) blob.getSize());
                  return true;
              } },
            { "user preset",
              [] (QuorvaneAudioProcessor& from, juce::MemoryBlock&) { return from.presetManager.saveUserPreset ("Round trip"); },
              [] (QuorvaneAudioProcessor& into, const juce::MemoryBlock&)
              {
                  auto& presets = into.presetManager;
                  presets.refreshUserPresets();
                  for (int i = 0; i < (int) presets.userPresets.size(); ++i)
                      if (presets.userPresets[(size_t) i].name == "Round trip")
                          return presets.loadUserPreset (i);
                  return false;
              } },
            { "user default",
              [] (QuorvaneAudioProcessor& from, juce::MemoryBlock&)
              {
                  from.presetManager.saveUserDefault();
                  return from.presetManager.getAppDataDir().getChildFile ("default_config.xml").existsAsFile();
              },
              [] (QuorvaneAudioProcessor& into, const juce::MemoryBlock&)
              {
                  into.presetManager.currentPresetName = "before the user default";
                  into.presetManager.loadUserDefault();
                  return into.presetManager.currentPresetName == "User Default";
              } },
            { "export",
              [] (QuorvaneAudioProcessor& from, juce::MemoryBlock&)
              {
                  exportChosen (from).withFileExtension (".qvnpreset").deleteFile();
                  return from.presetManager.exportPresetFile (exportChosen (from)).existsAsFile();
              },
              [] (QuorvaneAudioProcessor& into, const juce::MemoryBlock&)
              {
                  return into.presetManager.importPresetFile (exportChosen (into).withFileExtension (".qvnpreset"));
              } },
        } };
        return paths;
    }
}
