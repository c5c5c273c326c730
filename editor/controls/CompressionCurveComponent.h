#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The static transfer curve of the threshold, ratio and knee knobs (not the engine's style-shaped
// curve). Draws no background and lets every click through to the editor behind it.
class CompressionCurveComponent : public juce::Component
{
public:
    CompressionCurveComponent();
    ~CompressionCurveComponent() override;

    // Stores and repaints only when a value moved by more than 0.05 dB (threshold, knee) or 0.02
    // (ratio), so the editor's 60 Hz polling of unchanged knobs costs no redraw.
    void setCurveParameters (float newThresholdDb, float newRatio, float newKneeDb);

    void paint (juce::Graphics&) override;

    float getThresholdDb() const noexcept { return thresholdDb; }
    float getRatio() const noexcept { return ratio; }
    float getKneeDb() const noexcept { return kneeDb; }

    // Output level for an input level, both in dB: a soft knee above 0.001 dB of width, else hard.
    static float curveOutputDb (float inputDb, float thresholdDb, float ratio, float kneeDb) noexcept;

    // The readout under the title, e.g. "4.0:1 | 3.0 dB".
    juce::String getReadoutText() const;

private:
    float thresholdDb = -15.0f;
    float ratio = 4.0f;
    float kneeDb = 3.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressionCurveComponent)
};
