#include "FuzzSupport.h"
#include "processor/ParameterStateXml.h"

// The host restores a project (setStateInformation with the input as the blob), saves it
// (getStateInformation) and restores that into another instance, whose save is restored into the
// first again. Whatever was taken comes back from each save exactly. Each call stays under the
// time bound.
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

    // The restored instance saves what it took; restoring that save gives the same values again.
    // (Its bytes may differ: a value text the parameter clamped stays in the tree until the
    // parameter's value changes, and whether it changed depends on the value it had before.)
    juce::MemoryBlock savedAgain;
    timed ("getStateInformation of the restored instance", [&] { reopened->getStateInformation (savedAgain); return 0; });
    timed ("setStateInformation of the second save", [&] { project->setStateInformation (savedAgain.getData(), (int) savedAgain.getSize()); return 0; });
    checkSame ("the second save did not restore the same values", loaded, valuesOf (*project));

    return 0;
}
