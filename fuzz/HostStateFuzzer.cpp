#include "FuzzSupport.h"
#include "processor/ParameterStateXml.h"

// The host restores a project (setStateInformation with the input as the blob), saves it
// (getStateInformation) and restores that into another instance. Whatever was taken comes back
// from the save exactly, and the save of the restored instance is the same blob. Each call stays
// under the time bound.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace FuzzSupport;
    startOnce();

    static auto* project = new QuorvaneAudioProcessor();
    static auto* reopened = new QuorvaneAudioProcessor();

    timed ("setStateInformation", [&] { project->setStateInformation (data, (int) std::min (size, (size_t) 0x7fffffff)); return 0; });
    checkInRange (*project, "after the input");
    const auto loaded = valuesOf (*project);

    juce::MemoryBlock saved;
    timed ("getStateInformation", [&] { project->getStateInformation (saved); return 0; });

    if (saved.getSize() > (size_t) ParameterStateXml::maximumBytes + 9)
        fail ("the save is larger than the reader takes", loaded, loaded);

    timed ("setStateInformation of the save", [&] { reopened->setStateInformation (saved.getData(), (int) saved.getSize()); return 0; });
    checkSame ("the save did not restore the same values", loaded, valuesOf (*reopened));

    juce::MemoryBlock savedAgain;
    timed ("getStateInformation of the restored instance", [&] { reopened->getStateInformation (savedAgain); return 0; });
    if (savedAgain != saved)
        fail ("saving the restored instance gave other bytes", loaded, valuesOf (*reopened));

    return 0;
}
