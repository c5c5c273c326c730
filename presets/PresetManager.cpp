#include "PresetManager.h"

#include "StateFile.h"
#include "processor/ParameterStateXml.h"

#include <algorithm>

namespace
{
    const char* const presetExtension = ".qvnpreset";
    const char* const userDefaultFileName = "default_config.xml";
    const char* const userDefaultName = "User Default";

    // The longest name in UTF-8 bytes: with the extension and the temporary file's leading dot,
    // "_temp" and random suffix it stays well below the 255 bytes that file systems allow for a
    // file name.
    constexpr size_t maximumNameBytes = 200;

    juce::File existingOrCreated (const juce::File& dir)
    {
        if (dir.getFullPathName().isEmpty() || ! dir.exists())
            dir.createDirectory();

        return dir;
    }

    // A user's preset name becomes a file name in the presets folder, so only names that are already
    // portable file names are taken. Rejected rather than rewritten: a rewritten name could silently
    // land on another preset's file and replace it, and the name shown would differ from the one typed.
    bool isSafePresetName (const juce::String& name)
    {
        if (name.isEmpty() || name.getNumBytesAsUTF8() > maximumNameBytes)
            return false;

        // A leading dot makes ".." or a hidden file; the framework reads a leading tilde as a home folder.
        if (name.startsWithChar ('.') || name.startsWithChar ('~'))
            return false;

        for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (c < 0x20 || c == 0x7f || juce::String ("<>:\"/\\|?*").containsChar (c))
                return false;
        }

        return true;
    }

    juce::String upToLastDot (const juce::String& fileName)
    {
        return fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
    }

    // Built from the folder's path rather than with getChildFile, which would read a name starting
    // with a tilde as an absolute path.
    juce::File fileIn (const juce::File& dir, const juce::String& fileName)
    {
        return juce::File (juce::File::addTrailingSeparator (dir.getFullPathName()) + fileName);
    }
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state)
    : apvts (state)
{
    initFactoryPresets();
    refreshUserPresets();
}

//==============================================================================
juce::File PresetManager::getAppDataDir() const
{
    return existingOrCreated (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                  .getChildFile ("Pelridge")
                                  .getChildFile ("Quorvane"));
}

juce::File PresetManager::getPresetsDir() const
{
    return existingOrCreated (getAppDataDir().getChildFile ("Presets"));
}

bool PresetManager::hasUserDefault() const
{
    return getAppDataDir().getChildFile (userDefaultFileName).existsAsFile();
}

void PresetManager::refreshUserPresets()
{
    userPresets.clear();

    const auto dir = getPresetsDir();

    // Matched here rather than by the directory scan, whose wildcard is case-sensitive on some systems.
    auto files = dir.findChildFiles (juce::File::findFiles, false, "*");
    files.removeIf ([] (const juce::File& f) { return ! f.getFileName().matchesWildcard ("*.qvnpreset", true); });

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().toUpperCase() < b.getFullPathName().toUpperCase();
    });

    userPresets.reserve ((size_t) files.size());

    for (const auto& f : files)
    {
        Preset preset;
        preset.name = f.getFileNameWithoutExtension();
        preset.isUser = true;
        preset.file = f;
        userPresets.push_back (std::move (preset));
    }
}

//==============================================================================
bool PresetManager::loadStateFromXmlFile (const juce::File& file)
{
    const auto xml = StateFile::read (file);

    if (xml == nullptr || ! ParameterStateXml::hasParameterRoot (*xml, apvts))
        return false;

    return ParameterStateXml::restore (apvts, *xml);
}

bool PresetManager::saveStateToXmlFile (const juce::File& target)
{
    const auto state = apvts.copyState();

    if (! state.isValid())
        return false;

    const auto xml = state.createXml();
    return xml != nullptr && StateFile::write (*xml, target);
}

void PresetManager::loadUserDefault()
{
    if (! hasUserDefault())
        return;

    if (loadStateFromXmlFile (getAppDataDir().getChildFile (userDefaultFileName)))
    {
        currentPresetName = userDefaultName;
        currentIndex = -1;
    }
}

void PresetManager::applyPresetMap (const std::unordered_map<juce::String, float>& values)
{
    for (const auto& [id, value] : values)
    {
        if (auto* param = apvts.getParameter (id))
        {
            param->beginChangeGesture();
            param->setValueNotifyingHost (param->convertTo0to1 (value));
            param->endChangeGesture();
        }
    }
}

//==============================================================================
void PresetManager::loadFactoryPreset (int index)
{
    if (index < 0 || index >= (int) factoryPresets.size())
        return;

    const auto& preset = factoryPresets[(size_t) index];
    applyPresetMap (preset.values);

    currentPresetName = preset.name;
    currentIndex = index;
    currentIsUser = false;
}

bool PresetManager::loadUserPreset (int index)
{
    if (index < 0 || index >= (int) userPresets.size())
        return false;

    const auto& preset = userPresets[(size_t) index];

    if (! loadStateFromXmlFile (preset.file))
        return false;

    currentPresetName = preset.name;
    currentIndex = index;
    currentIsUser = true;
    return true;
}

namespace
{
    // Position of the current preset in the sequence of factory presets followed by user presets.
    int currentPosition (const PresetManager& pm)
    {
        return pm.currentIsUser ? pm.currentIndex + (int) pm.factoryPresets.size()
                                : std::max (pm.currentIndex, 0);
    }

    void loadAtPosition (PresetManager& pm, int t)
    {
        const auto numFactory = (int) pm.factoryPresets.size();

        if (t < numFactory)
        {
            if (t >= 0)
                pm.loadFactoryPreset (t);
        }
        else
        {
            pm.loadUserPreset (t - numFactory);
        }
    }
}

void PresetManager::loadNextPreset()
{
    const auto n = (int) (factoryPresets.size() + userPresets.size());

    if (n > 0)
        loadAtPosition (*this, (currentPosition (*this) + 1) % n);
}

void PresetManager::loadPreviousPreset()
{
    const auto n = (int) (factoryPresets.size() + userPresets.size());

    if (n > 0)
        loadAtPosition (*this, (n + currentPosition (*this) - 1) % n);
}

bool PresetManager::saveUserPreset (const juce::String& name)
{
    const auto trimmed = name.trim();

    if (! isSafePresetName (trimmed))
        return false;

    const auto dir = getPresetsDir();
    const auto target = fileIn (dir, trimmed + presetExtension);

    // Whatever the name, the file lands directly in the presets folder or nowhere.
    if (target.getParentDirectory() != dir || target.getFileName() != trimmed + presetExtension)
        return false;

    if (! saveStateToXmlFile (target))
        return false;

    refreshUserPresets();

    currentPresetName = trimmed;
    currentIsUser = true;

    for (size_t i = 0; i < userPresets.size(); ++i)
    {
        if (userPresets[i].name == trimmed)
        {
            currentIndex = (int) i;
            break;
        }
    }

    return true;
}

void PresetManager::deleteCurrentUserPreset()
{
    if (! currentIsUser || currentIndex < 0 || currentIndex >= (int) userPresets.size())
        return;

    const auto file = userPresets[(size_t) currentIndex].file;

    if (file.exists() && ! file.isDirectory())
        file.deleteFile();

    refreshUserPresets();

    if (! factoryPresets.empty())
        loadFactoryPreset (0);
}

void PresetManager::saveUserDefault()
{
    currentPresetName = userDefaultName;
    saveStateToXmlFile (getAppDataDir().getChildFile (userDefaultFileName));
}

bool PresetManager::importPresetFile (const juce::File& file)
{
    if (! file.exists() || file.isDirectory())
        return false;

    if (! loadStateFromXmlFile (file))
        return false;

    currentPresetName = file.getFileNameWithoutExtension();
    currentIndex = -1;
    currentIsUser = false;
    return true;
}

juce::File PresetManager::exportPresetFile (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return {};

    const auto fileName = chosen.getFileName();
    const auto extension = fileName.containsChar ('.') ? fileName.fromLastOccurrenceOf (".", true, false)
                                                       : juce::String();

    const auto target = extension == presetExtension
                            ? chosen
                            : fileIn (chosen.getParentDirectory(), upToLastDot (fileName) + presetExtension);

    saveStateToXmlFile (target);
    return target;
}
