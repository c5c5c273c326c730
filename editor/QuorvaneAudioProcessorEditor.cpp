/*
 * Builds the plug-in window and keeps it in step with the processor, with the parameter tree as
 * common ground: attachments tie knobs and switches to parameters, and changes from the chart or
 * the band buttons are written to parameters too. A 16 ms timer reads the engine's meters, band
 * limits and host bypass, smooths the levels, refreshes texts and colours and asks for repaints of
 * the meter parts that changed. Controls over unchanging background are drawn from cached
 * pictures, chosen again after a resize or a cache switch. The constructor places the controls
 * before it starts the timer, and the destructor stops the timer before anything else goes.
 */
#include "editor/QuorvaneAudioProcessorEditor.h"

#include "BinaryData.h"
#include "editor/controls/AppFonts.h"
#include "editor/controls/ControlPicture.h"
#include "editor/controls/chart/ChartStyle.h"
#include "processor/QuorvaneAudioProcessor.h"

#include <cmath>
#include <iomanip>
#include <sstream>

namespace
{
using Proc = QuorvaneAudioProcessor;

// The limits the band buttons write when they switch a side on; switching it off writes the
// matching end of the full range instead.
constexpr float lowLimitOnHz = 120.0f;
constexpr float highLimitOnHz = 6000.0f;
constexpr float fullRangeLowHz = 20.0f;
constexpr float fullRangeHighHz = 20000.0f;
// A limit this close to the end of the range still counts as off, so a value of 21 Hz or 19,900 Hz
// left by a drag or a host shows as full range. The comparisons are strict: exactly 22 Hz is off.
// The click handlers and the timer must use the same two bounds, or a button's text and its next
// click would disagree.
constexpr float lowCountsAsOnAboveHz = 22.0f;
constexpr float highCountsAsOnBelowHz = 19800.0f;

// The bypass button's text while the audio runs; while bypassed it takes the on colour.
const juce::Colour bypassTextActive { 0xffffffff };

// A text button whose look the main look-and-feel picks by its component ID.
void setupTextButton (juce::TextButton& button, const juce::String& componentId, const juce::String& text,
                      juce::LookAndFeel& lookAndFeel, juce::Colour textOff, bool toggles)
{
    // The ID is how the look-and-feel tells the buttons apart, so renaming one here changes how it
    // is drawn. The button keeps a pointer to the look-and-feel, which has to outlive that use.
    // The colour for the on state is left to the caller.
    button.setComponentID (componentId);
    button.setClickingTogglesState (toggles);
    button.setButtonText (text);
    button.setLookAndFeel (&lookAndFeel);
    button.setColour (juce::TextButton::textColourOffId, textOff);
}

// Names no typeface, so JUCE's default one is used; the coloration section's two labels take it,
// while the knob captions and the style labels take AppFonts::bold.
juce::Font defaultBoldFont (float height)
{
    return juce::Font (height, juce::Font::bold);
}

juce::String fixedOneDecimal (double value)
{
    // The classic locale keeps the decimal point a point and adds no digit grouping, whatever
    // locale the host has set for the process: 2.46 gives "2.5" and not "2,5".
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << std::fixed << std::setprecision (1) << value;
    return stream.str();
}

int roundPercent (float value)
{
    // Rounds to the nearest whole percent, halves away from zero. Callers derive the second share
    // as 100 minus this one instead of rounding it too, so that a pair adds up to 100.
    return (int) std::round (value * 100.0f);
}
} // namespace

//==============================================================================
QuorvaneAudioProcessorEditor::QuorvaneAudioProcessorEditor (QuorvaneAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      spectrumVisualizer (&p.inputFifo, &p.outputFifo, &p.colorDeltaFifo),
      styleLockSwitch ("HYBRID", "SNAP")
{
    auto& apvts = processorRef.apvts;

    setLookAndFeel (&mainLookAndFeel);
    // Added first and therefore behind its later siblings: the chart and band buttons are placed
    // on top of it in resized(), and updateControlPictures() relies on this back-to-front order.
    addAndMakeVisible (spectrumVisualizer);

    styleTitleLabel.setText ("COMPRESSOR TYPE", juce::dontSendNotification);
    styleTitleLabel.setFont (AppFonts::bold (11.0f));
    styleTitleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffc4b5fd));
    addAndMakeVisible (styleTitleLabel);

    styleReadoutLabel.setFont (AppFonts::bold (12.0f));
    styleReadoutLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (styleReadoutLabel);

    styleSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    styleSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    styleSlider.setLookAndFeel (&mainLookAndFeel);
    addAndMakeVisible (styleSlider);

    styleLockSwitch.setTooltip ("Switch Compressor Type between continuous HYBRID morphing and discrete SNAP modes");
    addAndMakeVisible (styleLockSwitch);

    setupTextButton (autoGainButton, "autoGain", "AUTO GAIN", mainLookAndFeel, juce::Colour (0xff70819c), true);
    autoGainButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff00f5d4));
    addAndMakeVisible (autoGainButton);

    ratioStepButton.setComponentID ("ratioStep");
    ratioStepButton.setClickingTogglesState (true);
    // Set silently, before onClick exists, so opening the window does not move the ratio. From the
    // first tick on, the timer copies the knob's steppedMode here.
    ratioStepButton.setToggleState (true, juce::dontSendNotification);
    ratioStepButton.setButtonText ("STEP");
    ratioStepButton.setLookAndFeel (&mainLookAndFeel);
    ratioStepButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff8f9eb5));
    ratioStepButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff00f5d4));
    ratioStepButton.setTooltip ("Ratio Step Mode: When selected, progress ratio in discrete steps (2:1, 4:1, 8:1, 12:1, 20:1). "
                                "When deselected, progress smoothly.");
    addAndMakeVisible (ratioStepButton);

    ratioStepButton.onWheelStep = [this] (int direction) { stepRatio (direction); };
    ratioStepButton.onClick = [this]
    {
        // Switching the mode on pulls the ratio to the nearest step at once; the synchronous
        // notification carries it through the attachment to the parameter, and to the curve.
        // Switching it off leaves the value where it is. With the steps the tooltip names, 5:1
        // becomes 4:1.
        const bool on = ratioStepButton.getToggleState();
        ratioKnob.steppedMode = on;
        if (on)
            ratioKnob.setValue (ratioSteps[(size_t) nearestRatioStepIndex ((float) ratioKnob.getValue())],
                                juce::sendNotificationSync);
    };

    const juce::Colour dynamicsAccent (0xffdf80ff), dynamicsCaption (0xffdfb8ff);
    setupKnob (thresholdKnob, thresholdCaption, "THRESHOLD", "dB", dynamicsAccent, dynamicsCaption);
    setupKnob (ratioKnob, ratioCaption, "RATIO", ":1", dynamicsAccent, dynamicsCaption);
    setupKnob (attackKnob, attackCaption, "ATTACK", "ms", dynamicsAccent, dynamicsCaption);
    setupKnob (releaseKnob, releaseCaption, "RELEASE", "ms", dynamicsAccent, dynamicsCaption);
    setupKnob (kneeKnob, kneeCaption, "KNEE", "dB", dynamicsAccent, dynamicsCaption);
    setupKnob (makeupKnob, makeupCaption, "MAKEUP", "dB", dynamicsAccent, dynamicsCaption);
    setupKnob (mixKnob, mixCaption, "DRY / WET", "%", dynamicsAccent, dynamicsCaption);

    // Creating an attachment gives the knob its parameter's range and current value, and from then
    // on links the two both ways. The knobs hold no meaningful value before this point, so
    // whatever reads them has to come after it.
    thresholdAttachment = std::make_unique<SliderAttachment> (apvts, Proc::ID_THRESHOLD, thresholdKnob);
    ratioAttachment = std::make_unique<SliderAttachment> (apvts, Proc::ID_RATIO, ratioKnob);
    attackAttachment = std::make_unique<SliderAttachment> (apvts, Proc::ID_ATTACK, attackKnob);
    releaseAttachment = std::make_unique<SliderAttachment> (apvts, Proc::ID_RELEASE, releaseKnob);
    kneeAttachment = std::make_unique<SliderAttachment> (apvts, Proc::ID_KNEE, kneeKnob);
    makeupAttachment = std::make_unique<SliderAttachment> (apvts, Proc::ID_MAKEUP, makeupKnob);
    mixAttachment = std::make_unique<SliderAttachment> (apvts, Proc::ID_MIX, mixKnob);

    addAndMakeVisible (transferCurve);

    // One callback serves three knobs because the curve needs threshold, ratio and knee together,
    // whichever of them moved.
    const auto updateCurve = [this]
    {
        transferCurve.setCurveParameters ((float) thresholdKnob.getValue(), (float) ratioKnob.getValue(),
                                          (float) kneeKnob.getValue());
    };
    thresholdKnob.onValueChange = updateCurve;
    ratioKnob.onValueChange = updateCurve;
    kneeKnob.onValueChange = updateCurve;
    // The attachments set the knobs before the callbacks existed.
    updateCurve();

    // These come before updateLockMode() further down, which reads the switch's state and the
    // slider's value and then replaces the range the attachment gave the slider.
    styleAttachment = std::make_unique<SliderAttachment> (apvts, Proc::ID_STYLE, styleSlider);
    styleLockAttachment = std::make_unique<ButtonAttachment> (apvts, Proc::ID_STYLE_LOCK, styleLockSwitch);
    autoGainAttachment = std::make_unique<ButtonAttachment> (apvts, Proc::ID_AUTO_GAIN, autoGainButton);

    setupTextButton (bypassButton, "bypass", "   ACTIVE", mainLookAndFeel, bypassTextActive, true);
    bypassButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xfff0abfc));
    bypassButton.setTooltip ("Toggle full plugin bypass (A/B testing)");
    addAndMakeVisible (bypassButton);
    bypassAttachment = std::make_unique<ButtonAttachment> (apvts, Proc::ID_BYPASS, bypassButton);

    // Image readers first, then SVG text; stored only, painted by paint().
    logoDrawable = juce::Drawable::createFromImageData (BinaryData::PelridgeLogo_svg,
                                                        (size_t) BinaryData::PelridgeLogo_svgSize);

    setupTextButton (presetPrevButton, "presetPrev", "<", mainLookAndFeel, juce::Colour (0xff00f5d4), false);
    presetPrevButton.setTooltip ("Previous preset");
    addAndMakeVisible (presetPrevButton);

    setupTextButton (presetDisplayButton, "presetDisplay", processorRef.presetManager.currentPresetName,
                     mainLookAndFeel, juce::Colour (0xffffffff), false);
    presetDisplayButton.setTooltip ("Click to open Preset Browser & Configuration Menu");
    addAndMakeVisible (presetDisplayButton);

    setupTextButton (presetNextButton, "presetNext", ">", mainLookAndFeel, juce::Colour (0xff00f5d4), false);
    presetNextButton.setTooltip ("Next preset");
    addAndMakeVisible (presetNextButton);

    presetPrevButton.onClick = [this]
    {
        processorRef.presetManager.loadPreviousPreset();
        updatePresetDisplay();
    };
    presetNextButton.onClick = [this]
    {
        processorRef.presetManager.loadNextPreset();
        updatePresetDisplay();
    };
    presetDisplayButton.onClick = [this] { showPresetMenu(); };

    colorTitleLabel.setText ("ANALOG COLORATION", juce::dontSendNotification);
    colorTitleLabel.setFont (defaultBoldFont (11.0f));
    colorTitleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffd700));
    addAndMakeVisible (colorTitleLabel);

    colorCharacterLabel.setText ("CLASS-A TRANSISTOR EDGE", juce::dontSendNotification);
    colorCharacterLabel.setFont (defaultBoldFont (11.0f));
    colorCharacterLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffe082));
    colorCharacterLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (colorCharacterLabel);

    setupTextButton (colorEnableButton, "colorEnable", "COLOR: ON", mainLookAndFeel, juce::Colour (0xffa68840), true);
    colorEnableButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffd700));
    colorEnableButton.setTooltip ("Enable or bypass analog harmonic coloration");
    addAndMakeVisible (colorEnableButton);

    setupTextButton (colorDeltaButton, "colorDelta", "DELTA: OFF", mainLookAndFeel, juce::Colour (0xffa68840), true);
    colorDeltaButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xfffff176));
    colorDeltaButton.setTooltip ("Audition Delta: Listen only to the pure harmonic coloration impact added to the signal");
    addAndMakeVisible (colorDeltaButton);

    const juce::Colour colorAccent (0xffffd700), colorCaption (0xffffd54f);
    setupKnob (driveKnob, driveCaption, "DRIVE", "%", colorAccent, colorCaption);
    setupKnob (impactKnob, impactCaption, "IMPACT", "%", colorAccent, colorCaption);
    setupKnob (warmthKnob, warmthCaption, "WARMTH", "%", colorAccent, colorCaption);
    setupKnob (toneKnob, toneCaption, "TONE", "", colorAccent, colorCaption);

    colorEnableAttachment = std::make_unique<ButtonAttachment> (apvts, Proc::ID_COLOR_ENABLE, colorEnableButton);
    colorDeltaAttachment = std::make_unique<ButtonAttachment> (apvts, Proc::ID_COLOR_DELTA, colorDeltaButton);
    colorDriveAttachment = std::make_unique<SliderAttachment> (apvts, Proc::ID_COLOR_DRIVE, driveKnob);
    colorImpactAttachment = std::make_unique<SliderAttachment> (apvts, Proc::ID_COLOR_IMPACT, impactKnob);
    colorWarmthAttachment = std::make_unique<SliderAttachment> (apvts, Proc::ID_COLOR_WARMTH, warmthKnob);
    colorToneAttachment = std::make_unique<SliderAttachment> (apvts, Proc::ID_COLOR_TONE, toneKnob);

    // Stand in for the callbacks that would have run while the attachments set the values.
    updateLockMode (styleLockSwitch.getToggleState());
    updateStyleReadout ((float) styleSlider.getValue());

    styleSlider.onValueChange = [this] { updateStyleReadout ((float) styleSlider.getValue()); };
    // Answers a click at once; a change of the switch that does not come from a click is caught by
    // the timer, which compares the switch with the slider's interval.
    styleLockSwitch.onClick = [this] { updateLockMode (styleLockSwitch.getToggleState()); };

    setupTextButton (chartEnableButton, "chartEnable", "CHART: ON", mainLookAndFeel, juce::Colour (0xff70819c), true);
    chartEnableButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff00f5d4));
    addAndMakeVisible (chartEnableButton);
    chartEnableButton.onClick = [this]
    {
        const bool on = chartEnableButton.getToggleState();
        chartEnableButton.setButtonText (on ? "CHART: ON" : "CHART: OFF");
        spectrumVisualizer.setChartEnabled (on);
    };
    // Set after the callback so that the attachment's first update runs it.
    chartEnableAttachment = std::make_unique<ButtonAttachment> (apvts, Proc::ID_CHART_ENABLE, chartEnableButton);

    setupTextButton (bandLowButton, "bandLow", "LOW: OFF (20Hz)", mainLookAndFeel, juce::Colour (0xff70819c), true);
    bandLowButton.setColour (juce::TextButton::textColourOnId, ChartStyle::bandLow.text);
    addAndMakeVisible (bandLowButton);
    bandLowButton.onClick = [this]
    {
        // Decided from the limit in effect, not the button, which the timer resets every tick.
        const auto& engine = processorRef.engine;
        // The low side flips and the high side is passed on unchanged. A limit at 20 Hz goes to
        // 120 Hz, and one dragged to 350 Hz goes back to 20 Hz, so the dragged position is not
        // remembered.
        setBandLimitsFromGui (engine.bandLowHz > lowCountsAsOnAboveHz ? fullRangeLowHz : lowLimitOnHz,
                              engine.bandHighHz);
    };

    setupTextButton (bandHighButton, "bandHigh", "HIGH: OFF (20k)", mainLookAndFeel, juce::Colour (0xff70819c), true);
    bandHighButton.setColour (juce::TextButton::textColourOnId, ChartStyle::bandHigh.text);
    addAndMakeVisible (bandHighButton);
    bandHighButton.onClick = [this]
    {
        const auto& engine = processorRef.engine;
        const float lowHz = engine.bandLowHz;
        // The mirror image of the low button: a limit below 19,800 Hz opens to 20,000 Hz,
        // otherwise it closes to 6,000 Hz.
        setBandLimitsFromGui (lowHz, engine.bandHighHz < highCountsAsOnBelowHz ? fullRangeHighHz : highLimitOnHz);
    };

    setupTextButton (bandResetButton, "bandReset", "FULL SPECTRUM", mainLookAndFeel, juce::Colour (0xff8a9bb2), false);
    addAndMakeVisible (bandResetButton);
    bandResetButton.onClick = [this] { setBandLimitsFromGui (fullRangeLowHz, fullRangeHighHz); };

    // Drags in the chart take the same way as the buttons, through the parameters; the timer then
    // brings the engine's limits back to the chart and the button texts.
    spectrumVisualizer.onBandLimitsChanged = [this] (float lowHz, float highHz) { setBandLimitsFromGui (lowHz, highHz); };

    // The background covers every pixel with an opaque gradient, so a host's wrapper component
    // need not paint beneath the window first.
    setOpaque (true);

    // Both callbacks answer from backgroundCache, so the canvas works with the same background
    // picture, and its generation number, as the rest of the window. They are set before the
    // caches are switched on, because that hands the canvas to the chart and the control pictures.
    controlCanvas.groundAt = [this] (float scale) { return backgroundCache.pictureAt (scale); };
    controlCanvas.groundGeneration = [this] { return backgroundCache.getGeneration(); };
    setPaintCachesEnabled (true);
    // Calls resized() straight away, which places the children and chooses their pictures again
    // with real bounds; at the call above their bounds were still empty. It must therefore follow
    // the creation of the controls, and the timer follows it because a tick uses nearly everything
    // set up so far.
    setSize (1060, 750);
    startTimer (16);
}

QuorvaneAudioProcessorEditor::~QuorvaneAudioProcessorEditor()
{
    // Comes first so that no tick can run into a window that is partly taken down.
    stopTimer();

    // An open preset menu or save dialog would otherwise outlive the look-and-feel it draws with.
    // Only this window's own are closed (they draw with its look-and-feel): another instance's
    // menu in the same host stays open.
    auto& desktop = juce::Desktop::getInstance();
    // Counts down because deleting a dialog takes it off the desktop's list: the entries still to
    // be visited keep their indices, where counting up would skip one.
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* window = desktop.getComponent (i);
        // Ownership is told by the look-and-feel's address. Each editor has its own object, so a
        // window drawn by another instance fails the comparison even though the class is the same.
        if (window == nullptr || window == this || &window->getLookAndFeel() != &mainLookAndFeel)
            continue;

        if (auto* dialog = dynamic_cast<juce::AlertWindow*> (window))
        {
            // The dialog no longer exists after this line, so the loop has to move on without
            // touching window again.
            delete dialog;
            continue;
        }

        // A menu window: its modal state ends with 0, which the menu's callback ignores once the
        // editor is gone, and the menu deletes the window later, without this look-and-feel.
        window->setLookAndFeel (nullptr);
        window->exitModalState (0);
        // Hidden at once, since its deletion comes later and it would otherwise stay on screen
        // after the editor has closed.
        window->setVisible (false);
    }

    // The cast gives the list one pointer type: ratioKnob is of a class derived from Slider, and
    // without it the element type could not be deduced.
    for (auto* knob : { &thresholdKnob, static_cast<juce::Slider*> (&ratioKnob), &attackKnob, &releaseKnob, &kneeKnob,
                        &makeupKnob, &mixKnob, &driveKnob, &impactKnob, &warmthKnob, &toneKnob, &styleSlider })
        knob->setLookAndFeel (nullptr);

    for (auto* button : { &bypassButton, &presetPrevButton, &presetDisplayButton, &presetNextButton,
                          &colorEnableButton, &colorDeltaButton })
        button->setLookAndFeel (nullptr);

    setLookAndFeel (nullptr);
}

//==============================================================================
void QuorvaneAudioProcessorEditor::setupKnob (juce::Slider& knob, juce::Label& caption, const juce::String& name,
                                              const juce::String& unit, juce::Colour accent, juce::Colour captionColour)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 76, 20);
    knob.setTextValueSuffix (" " + unit);
    // Angles run clockwise from the top: 1.25 pi is 225 degrees, at the lower left, and 2.75 pi is
    // 495, the same as 135, at the lower right. That leaves a sweep of 270 degrees with the gap at
    // the bottom, and the last argument stops a drag at either end instead of wrapping round.
    knob.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    knob.setColour (juce::Slider::rotarySliderFillColourId, accent);
    // Knobs draw with their own look-and-feel, unlike the buttons and the style slider, and the
    // destructor takes it off them again.
    knob.setLookAndFeel (&knobLookAndFeel);
    addAndMakeVisible (knob);

    caption.setText (name, juce::dontSendNotification);
    caption.setFont (AppFonts::bold (12.0f));
    caption.setColour (juce::Label::textColourId, captionColour);
    caption.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (caption);
}

//==============================================================================
void QuorvaneAudioProcessorEditor::resized()
{
    // Most positions are fixed numbers for the 1060 by 750 window. The width moves only the
    // chart's right edge and the three band buttons, which hang from the right: at 1060 they start
    // at 702, 814 and 926, each 104 wide with gaps of 8. The height reaches only the meters.
    const int w = getWidth();
    const int h = getHeight();

    presetPrevButton.setBounds (260, 26, 32, 28);
    presetDisplayButton.setBounds (298, 26, 344, 28);
    presetNextButton.setBounds (648, 26, 32, 28);
    bypassButton.setBounds (712, 26, 112, 28);

    spectrumVisualizer.setBounds (20, 74, w - 40, 240);
    chartEnableButton.setBounds (30, 80, 72, 16);
    bandLowButton.setBounds (w - 358, 91, 104, 22);
    bandHighButton.setBounds (w - 246, 91, 104, 22);
    bandResetButton.setBounds (w - 134, 91, 104, 22);

    // Painting and the timer's repaints both use this layout, so it is renewed before either can
    // run at the new size. At a height of 750 the meter bodies are 302 high and the panel covers
    // 805, 324, 235 by 412. updateControlPictures() below reads meterArea, so this cannot move
    // after it.
    meterLayout = MeterLayout ((float) h);
    meterArea = meterLayout.area();

    styleTitleLabel.setBounds (42, 338, 160, 18);
    styleLockSwitch.setBounds (380, 336, 134, 20);
    styleSlider.setBounds (30, 360, 495, 62);
    styleReadoutLabel.setBounds (40, 426, 475, 22);

    thresholdKnob.setBounds (36, 492, 68, 68);
    thresholdCaption.setBounds (36, 562, 68, 16);
    ratioStepButton.setBounds (124, 466, 68, 18);
    ratioKnob.setBounds (124, 492, 68, 68);
    ratioCaption.setBounds (124, 562, 68, 16);
    kneeKnob.setBounds (212, 492, 68, 68);
    kneeCaption.setBounds (212, 562, 68, 16);
    transferCurve.setBounds (304, 464, 216, 118);
    autoGainButton.setBounds (284, 598, 92, 20);

    attackKnob.setBounds (38, 624, 68, 68);
    attackCaption.setBounds (38, 694, 68, 16);
    releaseKnob.setBounds (164, 624, 68, 68);
    releaseCaption.setBounds (164, 694, 68, 16);
    makeupKnob.setBounds (290, 624, 68, 68);
    makeupCaption.setBounds (290, 694, 68, 16);
    mixKnob.setBounds (416, 624, 68, 68);
    mixCaption.setBounds (416, 694, 68, 16);

    colorTitleLabel.setBounds (562, 338, 150, 18);
    colorEnableButton.setBounds (562, 364, 102, 26);
    colorDeltaButton.setBounds (674, 364, 102, 26);
    colorCharacterLabel.setBounds (560, 410, 220, 24);

    driveKnob.setBounds (566, 492, 70, 70);
    driveCaption.setBounds (566, 564, 70, 16);
    impactKnob.setBounds (684, 492, 70, 70);
    impactCaption.setBounds (684, 564, 70, 16);
    warmthKnob.setBounds (566, 624, 70, 70);
    warmthCaption.setBounds (566, 696, 70, 16);
    toneKnob.setBounds (684, 624, 70, 70);
    toneCaption.setBounds (684, 696, 70, 16);

    // Last, because the choice depends on which final bounds overlap.
    updateControlPictures();
}

//==============================================================================
void QuorvaneAudioProcessorEditor::setPaintCachesEnabled (bool enabled)
{
    // Set before anything else, since updateControlPictures() below decides by it. Switching off
    // frees the stored background and canvas, hands the chart a null canvas and takes the pictures
    // off the controls; switching on puts them back. The closing repaint redraws the window in the
    // new way.
    paintCachesEnabled = enabled;
    if (! enabled)
    {
        backgroundCache.release();
        controlCanvas.release();
    }

    spectrumVisualizer.setPaintCacheEnabled (enabled);
    spectrumVisualizer.setCanvas (enabled ? &controlCanvas : nullptr);
    updateControlPictures();
    repaint();
}

// Gives a control a cached picture if what lies beneath it does not change by itself, and takes
// the picture away when that stops being so. It can be called repeatedly: controls whose state is
// already right are left alone and keep their picture.
void QuorvaneAudioProcessorEditor::updateControlPictures()
{
    // What the window paints live, and the chart, change beneath a control without it repainting.
    const juce::Rectangle<int> liveAreas[] { spectrumVisualizer.getBounds(), meterArea, styleReadoutFrameArea };

    const auto children = getChildren();
    for (int i = 0; i < children.size(); ++i)
    {
        auto* control = children[i];
        auto* current = control->getCachedComponentImage();

        // An image someone else installed stays.
        if (current != nullptr && dynamic_cast<ControlPicture*> (current) == nullptr)
            continue;

        // The chart is ruled out, and so is a control touching a live area: a stored picture
        // includes what was beneath it and would go stale when that moves on. The band buttons,
        // which lie over the chart, are therefore painted directly.
        bool overStaticLayer = control != &spectrumVisualizer;
        for (const auto& area : liveAreas)
            overStaticLayer = overStaticLayer && ! area.intersects (control->getBounds());
        // Children are ordered back to front, so just the earlier ones can lie beneath this
        // control. Of two that overlap, the rear one may still have a picture and the front one
        // may not.
        for (int j = 0; j < i; ++j)
            overStaticLayer = overStaticLayer && ! children[j]->getBounds().intersects (control->getBounds());

        const bool wanted = paintCachesEnabled && overStaticLayer;
        // Acts on a change alone. The component takes ownership of the new picture and deletes the
        // one it held, so current must not be used after this.
        if (wanted != (current != nullptr))
            control->setCachedComponentImage (wanted ? new ControlPicture (*control, controlCanvas) : nullptr);
    }
}

//==============================================================================
juce::String QuorvaneAudioProcessorEditor::formatFrequency (float hz)
{
    // From 10 kHz up, six significant digits without trailing zeros: 12,000 Hz gives "12 kHz" and
    // 12,345 Hz gives "12.345 kHz". Below that one decimal is kept, so 6,000 Hz gives "6.0 kHz",
    // and under 1 kHz the value is rounded to whole hertz.
    if (hz >= 10000.0f)
    {
        std::ostringstream stream;
        stream.imbue (std::locale::classic());
        stream << std::setprecision (6) << (hz * 0.001f);
        return juce::String (stream.str()) + " kHz";
    }

    if (hz >= 1000.0f)
        return fixedOneDecimal (hz * 0.001f) + " kHz";

    return juce::String ((long long) std::round (hz)) + " Hz";
}

void QuorvaneAudioProcessorEditor::updateStyleReadout (float s)
{
    // The style runs from 0 (FET) over 1 (OPTO) to 2 (TUBE), and a value in between mixes its two
    // neighbours. At 0.37 the shares are 63% FET and 37% OPTO; at 1.25 they are 75% OPTO and 25%
    // TUBE. Within 0.005 of a pure style the smaller share would be half a percent or less, so the
    // pure style is shown.
    int fet = 0, opto = 0, tube = 0;

    if (s <= 0.005f)
        fet = 100;
    else if (s >= 1.995f)
        tube = 100;
    else if (std::abs (s - 1.0f) <= 0.005f)
        opto = 100;
    else if (s < 1.0f)
    {
        fet = roundPercent (1.0f - s);
        opto = 100 - fet;
    }
    else
    {
        opto = roundPercent (2.0f - s);
        tube = 100 - opto;
    }

    juce::String text;
    juce::Colour colour;

    // The fixed texts expect the slider to stand on a whole number, which updateLockMode() sees
    // to. A value that is neither fully FET nor fully OPTO gets the TUBE text, so that call has to
    // come before this one when the mode changes.
    if (styleLockSwitch.getToggleState())
    {
        text = fet == 100    ? "FET: 100%   |   OPTO: 0%   |   TUBE: 0%"
             : opto == 100   ? "FET: 0%   |   OPTO: 100%   |   TUBE: 0%"
                             : "FET: 0%   |   OPTO: 0%   |   TUBE: 100%";
        colour = juce::Colour (0xfffff176);
    }
    else
    {
        text = "FET: " + juce::String (fet) + "%   |   OPTO: " + juce::String (opto) + "%   |   TUBE: "
             + juce::String (tube) + "%";
        colour = juce::Colour (0xff00f5d4);
    }

    styleReadoutLabel.setColour (juce::Label::textColourId, colour);
    styleReadoutLabel.setText (text, juce::dontSendNotification);
}

void QuorvaneAudioProcessorEditor::timerCallback()
{
    auto& engine = processorRef.engine;

    presetDisplayButton.setButtonText (processorRef.presetManager.currentPresetName);

    const float grNow = engine.grMeterDb;
    // More reduction shows at once, less of it gradually: each tick closes 15% of the distance.
    // From 10 dB shown with the engine at 0, the next ticks give 8.5 and then about 7.2.
    grDisplay = grDisplay < grNow ? grNow : 0.85f * grDisplay + 0.15f * grNow;
    // Peaks show at once and then lose a tenth per tick until a newer peak is higher: 1.0, 0.9,
    // 0.81. The fall is counted in ticks, so another timer interval would change its speed.
    inLevelDisplay = juce::jmax (0.9f * inLevelDisplay, (float) engine.inputPeak);
    outLevelDisplay = juce::jmax (0.9f * outLevelDisplay, (float) engine.outputPeak);

    // A host change of "styleLock" reaches the switch but not the slider's range.
    const bool snap = styleLockSwitch.getToggleState();
    // The slider's interval doubles as the record of the mode, so no separate flag can disagree
    // with it. The exact comparison works because updateLockMode() sets precisely 1.0 or 0.001.
    const bool locked = styleSlider.getInterval() == 1.0;
    if (locked != snap)
        updateLockMode (snap);

    styleLockSwitch.advanceAnimation();
    updateStyleReadout ((float) styleSlider.getValue());

    autoGainButton.setButtonText (autoGainButton.getToggleState()
                                      ? "AUTO: +" + fixedOneDecimal ((double) engine.autoMakeupDb.load()) + " dB"
                                      : juce::String ("AUTO GAIN"));

    ratioStepButton.setButtonText ("STEP");
    // The knob's own flag decides and the button follows. A notification here could run onClick
    // and move the ratio to a step without a click.
    ratioStepButton.setToggleState (ratioKnob.steppedMode, juce::dontSendNotification);

    // The tolerance of 0.02 is wider than the readout's 0.005, so close to a pure style the two
    // labels differ on purpose of their bounds: at 0.01 the readout says 99% FET and 1% OPTO while
    // this one names FET alone.
    const float s = (float) styleSlider.getValue();
    juce::String character;
    if (s <= 0.02f)
        character = "FET | TRANSISTOR ODD BITE";
    else if (std::abs (s - 1.0f) <= 0.02f)
        character = "OPTO | SILKY 2ND HARMONIC SHEEN";
    else if (s >= 1.98f)
        character = "TUBE | TRIODE WARMTH & GLUE";
    else if (s < 1.0f)
    {
        const int n = roundPercent (1.0f - s);
        character = "HYBRID | " + juce::String (n) + "% FET / " + juce::String (100 - n) + "% OPTO";
    }
    else
    {
        const int n = roundPercent (2.0f - s);
        character = "HYBRID | " + juce::String (n) + "% OPTO / " + juce::String (100 - n) + "% TUBE";
    }
    colorCharacterLabel.setText (character, juce::dontSendNotification);

    // What the audio does: an LV2 host's enabled port bypasses as well as the plug-in's own switch,
    // so the button's text, light and colours show either (the look-and-feel reads the property).
    const bool hostBypassed = processorRef.engine.hostBypass;
    // Compared first so that colours and repaint are touched only on a change. Before the first
    // change the property does not exist and reads as false, which matches a host that does not
    // bypass.
    if ((bool) bypassButton.getProperties()[CompressorLookAndFeel::hostBypassProperty] != hostBypassed)
    {
        bypassButton.getProperties().set (CompressorLookAndFeel::hostBypassProperty, hostBypassed);
        // Bypassed by the host, the button itself is still toggled off and would draw in its off
        // colour, so that colour borrows the on colour for as long as it lasts.
        bypassButton.setColour (juce::TextButton::textColourOffId,
                                hostBypassed ? bypassButton.findColour (juce::TextButton::textColourOnId)
                                             : bypassTextActive);
        bypassButton.repaint();
    }
    const bool bypassed = bypassButton.getToggleState() || hostBypassed;
    bypassButton.setButtonText (bypassed ? "   BYPASS" : "   ACTIVE");

    transferCurve.setCurveParameters ((float) thresholdKnob.getValue(), (float) ratioKnob.getValue(),
                                      (float) kneeKnob.getValue());

    const bool colorOn = colorEnableButton.getToggleState();
    const bool deltaOn = colorDeltaButton.getToggleState();
    colorEnableButton.setButtonText (colorOn ? "COLOR: ON" : "COLOR: OFF");
    colorDeltaButton.setButtonText (deltaOn ? "DELTA: SOLO" : "DELTA: OFF");

    // Replaces the character text set earlier in this tick, so it has to stay after it. Below half
    // a percent of drive the label asks for more drive instead of announcing the audition.
    if (deltaOn)
    {
        colorCharacterLabel.setText ((float) driveKnob.getValue() < 0.5f ? "DELTA AUDITION | INCREASE DRIVE"
                                                                         : "AUDITIONING PURE HARMONIC DELTA",
                                     juce::dontSendNotification);
        colorCharacterLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffea00));
    }
    else
    {
        colorCharacterLabel.setColour (juce::Label::textColourId,
                                       colorOn ? juce::Colour (0xffffa000) : juce::Colour (0xff70819c));
    }

    const bool chartOn = chartEnableButton.getToggleState();
    chartEnableButton.setButtonText (chartOn ? "CHART: ON" : "CHART: OFF");
    spectrumVisualizer.setChartEnabled (chartOn);

    // Read once, so that the chart and both buttons show the same pair in this tick even if the
    // engine's limits change meanwhile.
    const float lowHz = engine.bandLowHz;
    const float highHz = engine.bandHighHz;

    if (chartOn)
    {
        // Differences up to half a hertz are left alone, which spares the chart a repaint for a
        // shift too small to matter. The chart's own fields hold the pair it last took, so slow
        // drifts are picked up once they add up.
        if (std::abs (spectrumVisualizer.bandLowHz - lowHz) > 0.5f
            || std::abs (spectrumVisualizer.bandHighHz - highHz) > 0.5f)
        {
            spectrumVisualizer.bandLowHz = lowHz;
            spectrumVisualizer.bandHighHz = highHz;
            spectrumVisualizer.repaint();
        }

        spectrumVisualizer.styleValue = s;
        spectrumVisualizer.harmonicsActive = colorOn || deltaOn;
        spectrumVisualizer.colorDriveValue = (float) driveKnob.getValue();
        spectrumVisualizer.colorImpactValue = (float) impactKnob.getValue();

        // With the chart off, this tick neither sets the rate nor reads the queues.
        if (spectrumVisualizer.chartEnabled)
        {
            // The queued samples were produced at the prepared rate, not necessarily 44.1 kHz.
            spectrumVisualizer.setSampleRate (engine.sampleRate);
            spectrumVisualizer.updateFromFifos();
        }
    }

    const bool lowOn = lowHz > lowCountsAsOnAboveHz;
    // Set without notification, as in the step button's case: otherwise the click handler could
    // run and write a new limit back to the parameters.
    bandLowButton.setToggleState (lowOn, juce::dontSendNotification);
    bandLowButton.setButtonText (lowOn ? "LOW: " + formatFrequency (lowHz) : juce::String ("LOW: OFF (20Hz)"));

    const bool highOn = highHz < highCountsAsOnBelowHz;
    bandHighButton.setToggleState (highOn, juce::dontSendNotification);
    bandHighButton.setButtonText (highOn ? "HIGH: " + formatFrequency (highHz) : juce::String ("HIGH: OFF (20k)"));

    // Comes after the display levels have moved on, so that this tick's values are the ones
    // compared.
    repaintChangedMeters();
}

void QuorvaneAudioProcessorEditor::repaintChangedMeters()
{
    // Compares what the meters should show now with what was last asked for, part by part, and
    // invalidates just the parts that differ; the drawing itself is left to paint(). Until
    // metersShown is set there is nothing to compare with, so the first call asks for everything.
    const auto now = readMeters();
    auto& was = shownMeters;
    const auto all = ! metersShown;
    metersShown = true;

    // A bar is redrawn once it moved by a whole pixel, or when it appears or vanishes.
    const auto barMoved = [] (float a, float b) { return (a > 0.0f) != (b > 0.0f) || std::abs (a - b) >= 1.0f; };

    // Readout values with their glyphs' antialiasing; each meter's whole body with its outline,
    // the gain-reduction one with its scale labels (the layout computes each).
    const auto& layout = meterLayout;
    // Cut to the panel, so glyph margins and outlines cannot invalidate anything outside it.
    const auto repaintPart = [this] (juce::Rectangle<int> area) { repaint (area.getIntersection (meterArea)); };

    if (all || now.inText != was.inText || now.inColour != was.inColour || now.inGlow != was.inGlow)
    {
        repaintPart (MeterLayout::valueRepaint (layout.inTile));
        was.inText = now.inText;
        was.inColour = now.inColour;
        // Each part records its values only where it asks for its repaint. Copying the whole
        // reading at the end instead would lose bar movements still below one pixel.
        was.inGlow = now.inGlow;
    }

    if (all || now.grText != was.grText || now.reducing != was.reducing)
    {
        repaintPart (MeterLayout::valueRepaint (layout.grTile));
        was.grText = now.grText;
        was.reducing = now.reducing;
    }

    if (all || now.outText != was.outText || now.outColour != was.outColour || now.outGlow != was.outGlow)
    {
        repaintPart (MeterLayout::valueRepaint (layout.outTile));
        was.outText = now.outText;
        was.outColour = now.outColour;
        was.outGlow = now.outGlow;
    }

    // A level bar's gradient spans the whole meter and its foot never moves, so a bar that moves
    // changes only the rows between its old top and its new one, with the rounded corners below
    // them and a row of antialiasing either side (two rows' margin, for a top the picture may
    // show up to a pixel from the one last asked for). Those rows reach the foot of a bar too
    // short for whole corners, or one that appears or vanishes. The first tick asks for the whole
    // meter.
    const auto repaintLevelBar = [&] (juce::Rectangle<float> meter, float from, float to)
    {
        const auto whole = MeterLayout::meterRepaint (meter);
        if (all)
        {
            repaintPart (whole);
            return;
        }

        constexpr float cornerRows = 4.0f, margin = 2.0f;
        const auto bottom = meter.getBottom() - MeterLayout::bodyInset;
        // In a window 750 high the bar's foot is at 698. Growing from 100 to 110 gives a top of
        // 698 - 110 - 2 = 586 and an end of 698 - 100 + 4 + 2 = 604, so 18 rows are redrawn
        // instead of the meter's 304. With one height at 0 the end would be 704 and is held to the
        // body's own 701.
        const auto top = (int) std::floor (bottom - juce::jmax (from, to) - margin);
        const auto end = juce::jmin (whole.getBottom(), (int) std::ceil (bottom - juce::jmin (from, to) + cornerRows + margin));
        repaintPart (whole.withTop (top).withBottom (end));
    };

    // Only what was asked for counts as shown, so a bar creeping by less than a pixel a tick is
    // still redrawn once its movement adds up to one.
    if (all || barMoved (now.inBar, was.inBar))
    {
        repaintLevelBar (layout.inMeter, was.inBar, now.inBar);
        was.inBar = now.inBar;
    }

    // The gain-reduction bar's gradient runs its own length, so all of it changes when it moves,
    // down to the lower of its old and new ends; its scale labels beside it only when one lights
    // up or goes out.
    if (all || barMoved (now.grBar, was.grBar))
    {
        const auto whole = MeterLayout::meterRepaint (layout.grMeter);
        // The larger height decides, so a shrinking bar also clears the rows it leaves. Going from
        // 50 to 30 with the bar's top at 400, the area ends at 452: the old end at 450 and two
        // rows for antialiasing.
        const auto barEnd = layout.grBar (juce::jmax (now.grBar, was.grBar)).getBottom();
        repaintPart (all ? whole : whole.withBottom (juce::jmin (whole.getBottom(), (int) std::ceil (barEnd) + 2)));
        was.grBar = now.grBar;
    }

    if (all || now.litGrLabels != was.litGrLabels)
    {
        repaintPart (layout.grLabelsRepaint());
        was.litGrLabels = now.litGrLabels;
    }

    if (all || barMoved (now.outBar, was.outBar))
    {
        repaintLevelBar (layout.outMeter, was.outBar, now.outBar);
        was.outBar = now.outBar;
    }
}

//==============================================================================
void QuorvaneAudioProcessorEditor::updateLockMode (bool snap)
{
    if (snap)
    {
        // Taken before the range changes, while the slider still has its unrounded value. Halves
        // go up: 0.5 becomes 1 and 1.5 becomes 2.
        const double rounded = std::round (styleSlider.getValue());
        styleSlider.setRange (0.0, 2.0, 1.0);

        // The range change already moved the slider to the rounded value without telling anyone;
        // step off it silently so that setting it again reaches the "style" parameter.
        if (styleSlider.getValue() == rounded)
            styleSlider.setValue (rounded >= 1.0 ? rounded - 1.0 : rounded + 1.0, juce::dontSendNotification);

        // From 1.3, the new range leaves the slider at 1, the silent step puts it at 0, and this
        // call returns it to 1 as a real change that the attachment passes on.
        styleSlider.setValue (rounded, juce::sendNotificationSync);
    }
    else
    {
        // Back to near-continuous movement in thousandths; the slider stays on the style it was
        // snapped to.
        styleSlider.setRange (0.0, 2.0, 0.001);
    }

    styleSlider.repaint();
    // The readout's wording and colour depend on the mode as well as the value, so it is renewed
    // even when the slider did not move.
    updateStyleReadout ((float) styleSlider.getValue());
    repaint();
}

void QuorvaneAudioProcessorEditor::setBandLimitsFromGui (float lowHz, float highHz)
{
    // Writes the parameter and not the engine, so the host sees the change and can record it. The
    // value is converted from hertz to the parameter's 0 to 1 range, and the gesture's begin and
    // end must stay paired around it. An unknown ID is passed over.
    const auto write = [this] (const juce::String& id, float hz)
    {
        if (auto* parameter = processorRef.apvts.getParameter (id))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (hz));
            parameter->endChangeGesture();
        }
    };

    // Both sides are written even when one of them changed, so callers pass the current value for
    // the side they mean to keep.
    write (Proc::ID_BAND_LOW, lowHz);
    write (Proc::ID_BAND_HIGH, highHz);
}

void QuorvaneAudioProcessorEditor::stepRatio (int direction)
{
    // Steps count from the entry nearest the present ratio, so a value between two steps joins the
    // list first: with the tooltip's steps, one up from 5:1 starts at 4:1 and gives 8:1. The index
    // is held to the list, so a further step at either end stays there.
    const int index = juce::jlimit (0, (int) ratioSteps.size() - 1,
                                    nearestRatioStepIndex ((float) ratioKnob.getValue()) + direction);
    // Notifies synchronously, so the parameter and the transfer curve have the new ratio before
    // this returns.
    ratioKnob.setValue (ratioSteps[(size_t) index], juce::sendNotificationSync);
}
