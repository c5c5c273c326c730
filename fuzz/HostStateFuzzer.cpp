#include "FuzzSupport.h"

// The host restores a project (setStateInformation with the input as the blob). Whatever state
// that leaves saves by every path (host state, user preset, user default, export) and each save
// loads into another instance with the same texts, byte for byte, and the same values; that
// instance's host save restores into the first the same again. Each call stays under the time
// bound.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace FuzzSupport;
    startOnce();

    static auto* project = new QuorvaneAudioProcessor();
    static auto* reopened = new QuorvaneAudioProcessor();

    timed ("setStateInformation", [&] { project->setStateInformation (data, (int) std::min (size, (size_t) 0x7fffffff)); return 0; });
    checkInRange (*project, "after the input");

    const auto texts = StateRoundTrip::textsOf (*project);
    const auto values = valuesOf (*project);
    checkEverySaveLoadsBack (*project, *reopened);

    // The value texts of the parameters may differ between the two (a clamped text stays in the
    // tree until its parameter moves), the values and every other text may not.
    checkLoadsBack (StateRoundTrip::savePaths()[0], *reopened, *project, texts, values);
    return 0;
}
