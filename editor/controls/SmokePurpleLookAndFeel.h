#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Look-and-feel of the editor's rotary knobs and base of the main look-and-feel: a dark colour
// table for text boxes, menus and dialogs, and the knob painter (dark body, glowing value arc in
// the knob's accent colour, raised cap with a dashed ring and a rotating pointer).
class SmokePurpleLookAndFeel : public juce::LookAndFeel_V4
{
public:
    SmokePurpleLookAndFeel();
    ~SmokePurpleLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    // The five per-knob colours of the painter, chosen from the slider's own fill colour and its
    // hover state.
    struct KnobPalette
    {
        juce::Colour accent, outerGlow, innerGlow, track, pointerHighlight;
    };

    static KnobPalette knobPaletteFor (const juce::Slider& slider);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmokePurpleLookAndFeel)
};
