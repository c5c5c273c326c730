#pragma once

#include "editor/controls/SmokePurpleLookAndFeel.h"

// The editor's main look-and-feel: one colour scheme per button component ID (with the bypass
// LED), the band and chart button fonts, the popup frame and the FET / OPTO / TUBE style selector
// with its gold (SNAP) and cyan (HYBRID) themes. Knobs are handed to the base painter.
class CompressorLookAndFeel : public SmokePurpleLookAndFeel
{
public:
    CompressorLookAndFeel();
    ~CompressorLookAndFeel() override;

    // Set on the bypass button while the host bypasses the plug-in (an LV2 host's enabled port):
    // the button then looks switched on, as the audio is bypassed either way.
    static inline const juce::Identifier hostBypassProperty { "hostBypass" };

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    int getSliderThumbRadius (juce::Slider& slider) override;

    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    // The fill and outline of a button before hover and press are applied.
    struct ButtonScheme
    {
        juce::Colour fill, outline;
    };

    static ButtonScheme buttonSchemeFor (const juce::Button& button, bool highlighted, bool down);

    // The fill after hover (brighter by 0.15) and press (darker by 0.1), in that order.
    static juce::Colour buttonFillFor (const juce::Button& button, bool highlighted, bool down);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorLookAndFeel)
};
