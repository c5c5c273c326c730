// The plug-in window driven headlessly: construction, parameter binding, layout, the timer's
// readouts, the band and step controls, the preset menu and its dialogs, and teardown.
#include <gtest/gtest.h>

#include "HeadlessDisplay.h"
#include "MouseEvents.h"
#include "editor/QuorvaneAudioProcessorEditor.h"
#include "helpers/ProcessorFixture.h"
#include "helpers/MessagePump.h"
#include "helpers/TempHome.h"
#include "processor/QuorvaneAudioProcessor.h"

#include <memory>
#include <vector>

namespace
{
using Proc = QuorvaneAudioProcessor;
using Editor = QuorvaneAudioProcessorEditor;

// Records what the host would see of the parameters: values and gesture brackets, in order.
struct HostProbe : juce::AudioProcessorParameter::Listener
{
    // Listens to every parameter of the processor for as long as the probe lives. The processor
    // must outlive it, because the destructor goes through the same list to unregister.
    explicit HostProbe (Proc& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~HostProbe() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    // Listener callbacks carry just a parameter's index, so this turns it into the ID that the
    // tests compare. A parameter without an ID gives an empty string.
    juce::String idOf (int index) const
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return withId->paramID;
        return {};
    }

    // Logs that a value was set but not which value; the tests read the value from the parameter
    // itself. Keeping sets and gesture marks in one list is what lets a test check their order.
    void parameterValueChanged (int index, float) override { events.push_back ("set " + idOf (index)); }
    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ((starting ? "begin " : "end ") + idOf (index));
    }

    Proc& processor;
    std::vector<juce::String> events;
};

// Holds a processor and, once openEditor has run, its window. Tests that need parameters set
// before the window exists use this fixture directly; the others use OpenEditor.
struct EditorFixture : ::testing::Test
{
    EditorFixture() { ensureHeadlessDisplay(); }

    ~EditorFixture() override
    {
        // The window goes first, then the messages it left behind are delivered while the
        // processor and the home folder still exist. Leaving this to the member destructors would
        // skip the pumping.
        editor.reset();
        pumpMessages();
    }

    // createEditor hands over ownership of a base-class pointer. The cast gives null if the editor
    // is of another type, which the tests check with ASSERT_NE before using it.
    void openEditor() { editor.reset (dynamic_cast<Editor*> (processor->createEditor())); }

    // Reads the value in the parameter's own units (dB, Hz, percent), not normalised to 0..1. The
    // id must exist, as an unknown one yields a null pointer here.
    float param (const juce::String& id) const { return processor->apvts.getRawParameterValue (id)->load(); }

    // As automation or a preset would: through the parameter, notifying the host.
    void setParam (const juce::String& id, float value) { ProcessorFixture::setParameter (*processor, id, value); }

    // What a mouse click does to a button: toggling ones flip their state, then the click callbacks run.
    static void click (juce::Button& button)
    {
        // triggerClick only posts a message, so the click takes place during the pumping that
        // follows. Pumping can also let the window's timer fire.
        button.triggerClick();
        pumpMessages();
    }

    // Calls the timer's work directly, so a test decides exactly when the window refreshes and
    // does not depend on real time.
    void tick() { editor->timerCallback(); }

    // While messages are pumped the window's own 16 ms timer would rewrite the preset display;
    // the C-style cast reaches the private timer base.
    void stopEditorTimer() { ((juce::Timer*) editor.get())->stopTimer(); }

    // Declared before the processor so that it is in place when the processor is built and goes
    // away after it.
    TempHome home;
    std::unique_ptr<Proc> processor = std::make_unique<Proc>();
    std::unique_ptr<Editor> editor;
};

// Opens the window on a fresh processor, so its tests start from the default parameters and change
// them with the window already open.
struct OpenEditor : EditorFixture
{
    OpenEditor() { openEditor(); }
};

// Host-side slider values that differ from the defaults and lie on each parameter's grid.
struct SliderCase
{
    const char* id;
    // A pointer to member lets one constant table serve the new window of each test. It fits plain
    // juce::Slider members only, and the ratio knob, which adds steppedMode, is of another type,
    // so the tests treat it separately.
    juce::Slider Editor::*knob;
    float value;
};

// Applies a table entry to one window; the reference is valid as long as that window is.
juce::Slider& sliderOf (Editor& e, juce::Slider Editor::*member) { return e.*member; }

const SliderCase sliderCases[] = {
    { "threshold", &Editor::thresholdKnob, -27.5f },
    { "attack", &Editor::attackKnob, 42.0f },
    { "release", &Editor::releaseKnob, 350.0f },
    { "knee", &Editor::kneeKnob, 9.5f },
    { "makeup", &Editor::makeupKnob, 6.5f },
    { "mix", &Editor::mixKnob, 62.5f },
    { "style", &Editor::styleSlider, 1.25f },
    { "colorDrive", &Editor::driveKnob, 71.5f },
    { "colorImpact", &Editor::impactKnob, 150.0f },
    { "colorWarmth", &Editor::warmthKnob, 12.5f },
    { "colorTone", &Editor::toneKnob, -20.0f },
};

struct ButtonCase
{
    const char* id;
    // A function instead of a member pointer, because a pointer to a member of a derived button
    // type does not convert to one of type juce::Button, while a returned reference does.
    juce::Button& (*button) (Editor&);
};

const ButtonCase buttonCases[] = {
    { "bypass", [] (Editor& e) -> juce::Button& { return e.bypassButton; } },
    { "styleLock", [] (Editor& e) -> juce::Button& { return e.styleLockSwitch; } },
    { "autoGain", [] (Editor& e) -> juce::Button& { return e.autoGainButton; } },
    { "colorEnable", [] (Editor& e) -> juce::Button& { return e.colorEnableButton; } },
    { "colorDelta", [] (Editor& e) -> juce::Button& { return e.colorDeltaButton; } },
    { "chartEnable", [] (Editor& e) -> juce::Button& { return e.chartEnableButton; } },
};
} // namespace

//==============================================================================
TEST_F (OpenEditor, OpensAsTheFixedSizeWindowWithStepModeOnWhateverTheParametersHold)
{
    // An assertion, not an expectation: the lines below dereference the pointer.
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1060);
    EXPECT_EQ (editor->getHeight(), 750);
    EXPECT_FALSE (editor->isResizable());

    // The button's state and the knob's mode are two separate flags, so both are checked.
    EXPECT_TRUE (editor->ratioStepButton.getToggleState());
    EXPECT_TRUE (editor->ratioKnob.steppedMode);
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), "Default (Clean Studio)");
    EXPECT_NE (editor->logoDrawable, nullptr) << "the embedded logo must decode";
    EXPECT_EQ (editor->getChildComponent (0), &editor->spectrumVisualizer)
        << "the chart lies behind every other child";
}

TEST_F (OpenEditor, KnobsShowTheirUnitAndTheToneKnobALoneSpace)
{
    EXPECT_EQ (editor->thresholdKnob.getTextValueSuffix(), " dB");
    EXPECT_EQ (editor->ratioKnob.getTextValueSuffix(), " :1");
    EXPECT_EQ (editor->mixKnob.getTextValueSuffix(), " %");
    EXPECT_EQ (editor->toneKnob.getTextValueSuffix(), " ");
    EXPECT_EQ (editor->mixCaption.getText(), "DRY / WET");
    EXPECT_EQ (editor->thresholdKnob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (editor->thresholdKnob.getTextBoxWidth(), 76);
    EXPECT_EQ (editor->thresholdKnob.getTextBoxHeight(), 20);
    // Compares addresses: the knob must use this very object, not just one of the same type.
    EXPECT_EQ (&editor->driveKnob.getLookAndFeel(), &editor->knobLookAndFeel);
    EXPECT_EQ (editor->toneKnob.findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (0xffffd700));
}

TEST_F (OpenEditor, HostChangesMoveEveryBoundControl)
{
    for (const auto& c : sliderCases)
    {
        SCOPED_TRACE (c.id);
        // The attachments pass on a change made on the message thread at once, so the control can
        // be read without pumping messages or ticking.
        setParam (c.id, c.value);
        // The tolerance covers rounding on the way through the parameter, which stores a float
        // while the slider holds a double.
        EXPECT_NEAR (sliderOf (*editor, c.knob).getValue(), c.value, 1.0e-4);
    }

    // 12 is one of the ratio steps, so the check holds even though the window opens in step mode.
    setParam ("ratio", 12.0f);
    EXPECT_NEAR (editor->ratioKnob.getValue(), 12.0, 1.0e-4);

    for (const auto& c : buttonCases)
    {
        SCOPED_TRACE (c.id);
        auto& button = c.button (*editor);
        // Flipping whatever state the button has means the table needs no default values, and each
        // case is a real change.
        const bool before = button.getToggleState();
        setParam (c.id, before ? 0.0f : 1.0f);
        EXPECT_EQ (button.getToggleState(), ! before);
    }
}

TEST_F (OpenEditor, ControlsMovedByTheUserReachTheHostInsideAGesture)
{
    for (const auto& c : sliderCases)
    {
        SCOPED_TRACE (c.id);
        auto& slider = sliderOf (*editor, c.knob);
        // A new probe per case starts with an empty log and unregisters at the end of the loop
        // body.
        HostProbe host (*processor);

        // A drag: pressing the slider opens the gesture, releasing it closes it.
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        // The press must come before the value change: the slider reports the start of a drag
        // here, and the attachment turns it into the start of a gesture.
        slider.mouseDown (mouseEventAt (slider, centre.x, centre.y));
        // The synchronous notification writes the parameter before the next line runs. An
        // asynchronous one could arrive after the release and so land outside the gesture.
        slider.setValue (c.value, juce::sendNotificationSync);
        slider.mouseUp (mouseEventAt (slider, centre.x, centre.y));

        EXPECT_NEAR (param (c.id), c.value, 1.0e-4);
        // The checks below read the first and the last two events, so there must be three. More
        // are accepted, since a press may itself set a value on a slider that jumps to the
        // pointer.
        ASSERT_GE (host.events.size(), 3u);
        EXPECT_EQ (host.events.front(), "begin " + juce::String (c.id));
        EXPECT_EQ (host.events[host.events.size() - 2], "set " + juce::String (c.id));
        EXPECT_EQ (host.events.back(), "end " + juce::String (c.id));
    }

    for (const auto& c : buttonCases)
    {
        SCOPED_TRACE (c.id);
        auto& button = c.button (*editor);
        // The starting state is read from the parameter, so the test would also notice a button
        // that disagrees with it: setting the state it already has sends no event.
        const bool before = param (c.id) > 0.5f;
        HostProbe host (*processor);

        // A button has no drag, so one state change must produce the whole gesture: begin, set,
        // end.
        button.setToggleState (! before, juce::sendNotificationSync);

        EXPECT_EQ (param (c.id) > 0.5f, ! before);
        ASSERT_GE (host.events.size(), 3u);
        // Only the first three events are compared because a button can set off more. The slider
        // loop left style at 1.25, so switching styleLock on also moves style to 1.
        const std::vector<juce::String> gesture (host.events.begin(), host.events.begin() + 3);
        const std::vector<juce::String> expected { "begin " + juce::String (c.id), "set " + juce::String (c.id),
                                                   "end " + juce::String (c.id) };
        EXPECT_EQ (gesture, expected);
    }
}

TEST_F (OpenEditor, TheBandLimitsAndTheStepButtonHaveNoAttachment)
{
    // Both parameters move, yet the buttons keep their OFF texts: they show the limits held by the
    // engine, and no audio is running that would carry the new values there.
    setParam ("bandLow", 500.0f);
    setParam ("bandHigh", 5000.0f);
    EXPECT_FALSE (editor->bandLowButton.getToggleState());
    EXPECT_EQ (editor->bandLowButton.getButtonText(), "LOW: OFF (20Hz)");
    tick();
    EXPECT_EQ (editor->bandLowButton.getButtonText(), "LOW: OFF (20Hz)")
        << "with no audio running the buttons follow the engine, not the parameters";
    EXPECT_EQ (editor->bandHighButton.getButtonText(), "HIGH: OFF (20k)");
    // The chart's low handle also stays at the engine's value, 20 Hz, and does not jump to the
    // parameter's 500 Hz.
    EXPECT_EQ (editor->spectrumVisualizer.bandLowHz, 20.0f);
}

//==============================================================================
TEST_F (OpenEditor, LayoutPlacesEveryControlAtItsPixelPosition)
{
    // Expected place of one control, relative to its parent. The component is held by reference,
    // so the table is valid only while this window exists.
    struct Case
    {
        const char* what;
        juce::Component& component;
        juce::Rectangle<int> bounds;
    };
    auto& e = *editor;
    // The rows follow a pattern that helps when moving a control. The threshold, ratio and knee
    // knobs start 88 pixels apart (36, 124, 212), and attack, release, makeup and mix 126 apart
    // (38, 164, 290, 416). The knob captions start 2 pixels below their knob: 492 + 68 + 2 = 562
    // for threshold, 624 + 70 + 2 = 696 for tone.
    const Case cases[] = {
        { "preset prev", e.presetPrevButton, { 260, 26, 32, 28 } },
        { "preset display", e.presetDisplayButton, { 298, 26, 344, 28 } },
        { "preset next", e.presetNextButton, { 648, 26, 32, 28 } },
        { "bypass", e.bypassButton, { 712, 26, 112, 28 } },
        { "chart", e.spectrumVisualizer, { 20, 74, 1020, 240 } },
        { "chart button", e.chartEnableButton, { 30, 80, 72, 16 } },
        { "low", e.bandLowButton, { 702, 91, 104, 22 } },
        { "high", e.bandHighButton, { 814, 91, 104, 22 } },
        { "full spectrum", e.bandResetButton, { 926, 91, 104, 22 } },
        { "style title", e.styleTitleLabel, { 42, 338, 160, 18 } },
        { "style switch", e.styleLockSwitch, { 380, 336, 134, 20 } },
        { "style slider", e.styleSlider, { 30, 360, 495, 62 } },
        { "style readout", e.styleReadoutLabel, { 40, 426, 475, 22 } },
        { "threshold", e.thresholdKnob, { 36, 492, 68, 68 } },
        { "threshold caption", e.thresholdCaption, { 36, 562, 68, 16 } },
        { "step", e.ratioStepButton, { 124, 466, 68, 18 } },
        { "ratio", e.ratioKnob, { 124, 492, 68, 68 } },
        { "knee", e.kneeKnob, { 212, 492, 68, 68 } },
        { "curve", e.transferCurve, { 304, 464, 216, 118 } },
        { "auto gain", e.autoGainButton, { 284, 598, 92, 20 } },
        { "attack", e.attackKnob, { 38, 624, 68, 68 } },
        { "release", e.releaseKnob, { 164, 624, 68, 68 } },
        { "makeup", e.makeupKnob, { 290, 624, 68, 68 } },
        { "mix", e.mixKnob, { 416, 624, 68, 68 } },
        { "mix caption", e.mixCaption, { 416, 694, 68, 16 } },
        { "color title", e.colorTitleLabel, { 562, 338, 150, 18 } },
        { "color", e.colorEnableButton, { 562, 364, 102, 26 } },
        { "delta", e.colorDeltaButton, { 674, 364, 102, 26 } },
        { "character", e.colorCharacterLabel, { 560, 410, 220, 24 } },
        { "drive", e.driveKnob, { 566, 492, 70, 70 } },
        { "impact", e.impactKnob, { 684, 492, 70, 70 } },
        { "warmth", e.warmthKnob, { 566, 624, 70, 70 } },
        { "tone", e.toneKnob, { 684, 624, 70, 70 } },
        { "tone caption", e.toneCaption, { 684, 696, 70, 16 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.component.getBounds(), c.bounds);
        EXPECT_TRUE (c.component.isVisible());
    }

    // The metering panel is a plain rectangle and not a child component, so it cannot be in the
    // table. Its right edge, 805 + 235 = 1040, lines up with that of the chart, 20 + 1020.
    EXPECT_EQ (e.meterArea, juce::Rectangle<int> (805, 324, 235, 412));
}

TEST_F (OpenEditor, ChartAndBandButtonsOverTheChartReceiveTheirOwnClicks)
{
    editor->setVisible (true); // hit-testing only finds components that are showing
    for (auto* button : { &editor->chartEnableButton, &editor->bandLowButton, &editor->bandHighButton,
                          &editor->bandResetButton })
    {
        // The buttons' bounds are in window coordinates, so their centres can be handed straight
        // to the window. getComponentAt returns the frontmost hit, which would be the chart if it
        // lay above a button.
        const auto centre = button->getBounds().getCentre();
        EXPECT_EQ (editor->getComponentAt (centre), button);
    }
}

//==============================================================================
TEST_F (OpenEditor, StyleReadoutAndCharacterLineFollowTheStyle)
{
    struct Case
    {
        float style;
        const char* readout;
        const char* character;
    };
    // Style runs from FET at 0 over OPTO at 1 to TUBE at 2, and the readout mixes the two
    // neighbours: 1.3 gives 70% OPTO and 30% TUBE. The cases close to a whole number check that
    // the character line still names a single type at 0.015, 0.98, 1.02 and 1.99, while 0.5 and
    // 1.3 read as HYBRID.
    const Case cases[] = {
        { 0.0f, "FET: 100%   |   OPTO: 0%   |   TUBE: 0%", "FET | TRANSISTOR ODD BITE" },
        { 0.015f, "FET: 99%   |   OPTO: 1%   |   TUBE: 0%", "FET | TRANSISTOR ODD BITE" },
        { 0.5f, "FET: 50%   |   OPTO: 50%   |   TUBE: 0%", "HYBRID | 50% FET / 50% OPTO" },
        { 0.98f, "FET: 2%   |   OPTO: 98%   |   TUBE: 0%", "OPTO | SILKY 2ND HARMONIC SHEEN" },
        { 1.0f, "FET: 0%   |   OPTO: 100%   |   TUBE: 0%", "OPTO | SILKY 2ND HARMONIC SHEEN" },
        { 1.02f, "FET: 0%   |   OPTO: 98%   |   TUBE: 2%", "OPTO | SILKY 2ND HARMONIC SHEEN" },
        { 1.3f, "FET: 0%   |   OPTO: 70%   |   TUBE: 30%", "HYBRID | 70% OPTO / 30% TUBE" },
        { 1.99f, "FET: 0%   |   OPTO: 1%   |   TUBE: 99%", "TUBE | TRIODE WARMTH & GLUE" },
        { 2.0f, "FET: 0%   |   OPTO: 0%   |   TUBE: 100%", "TUBE | TRIODE WARMTH & GLUE" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        setParam ("style", c.style);
        tick();
        EXPECT_EQ (editor->styleReadoutLabel.getText(), c.readout);
        // This is the readout's colour while the style moves freely; the snap tests below expect a
        // different one.
        EXPECT_EQ (editor->styleReadoutLabel.findColour (juce::Label::textColourId), juce::Colour (0xff00f5d4));
        EXPECT_EQ (editor->colorCharacterLabel.getText(), c.character);
        EXPECT_EQ (editor->colorCharacterLabel.findColour (juce::Label::textColourId), juce::Colour (0xffffa000));
    }
}

TEST_F (OpenEditor, FrequencyTextsOfTheBandButtons)
{
    struct Case
    {
        float hz;
        const char* text;
    };
    // The cases sit on the edges between formats. The unit is chosen before rounding, so 999.6
    // reads "1000 Hz" while 1000 reads "1.0 kHz". Below 10 kHz there is one decimal, so 9999 reads
    // "10.0 kHz"; from 10 kHz on there are as many as needed, so 10000 reads "10 kHz" and 19799
    // reads "19.799 kHz".
    const Case cases[] = { { 22.4f, "22 Hz" },       { 120.0f, "120 Hz" },      { 999.6f, "1000 Hz" },
                           { 1000.0f, "1.0 kHz" },   { 6000.0f, "6.0 kHz" },    { 9999.0f, "10.0 kHz" },
                           { 10000.0f, "10 kHz" },   { 12500.0f, "12.5 kHz" },  { 19799.0f, "19.799 kHz" } };
    for (const auto& c : cases)
        EXPECT_EQ (Editor::formatFrequency (c.hz), c.text) << c.hz;
}

TEST_F (OpenEditor, BandButtonsFollowTheLimitsInEffect)
{
    struct Case
    {
        float lowHz, highHz;
        bool lowOn, highOn;
        const char* lowText;
        const char* highText;
    };
    // The second and third rows mark the edge of "off": 22 Hz and 19800 Hz still count as no
    // limit, 22.4 Hz and 19799 Hz as a limit.
    const Case cases[] = {
        { 20.0f, 20000.0f, false, false, "LOW: OFF (20Hz)", "HIGH: OFF (20k)" },
        { 22.0f, 19800.0f, false, false, "LOW: OFF (20Hz)", "HIGH: OFF (20k)" },
        { 22.4f, 19799.0f, true, true, "LOW: 22 Hz", "HIGH: 19.799 kHz" },
        { 120.0f, 6000.0f, true, true, "LOW: 120 Hz", "HIGH: 6.0 kHz" },
    };

    // The buttons must follow the engine whether or not the chart is drawn. The second pass also
    // begins with both buttons lit by the last case, so its first case tests switching them off
    // again.
    for (const bool chartOn : { true, false })
    {
        setParam ("chartEnable", chartOn ? 1.0f : 0.0f);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.lowHz) + " / " + juce::String (c.highHz) + (chartOn ? " chart on" : " chart off"));
            // The engine is written directly, since no audio runs that would bring the parameters
            // to it or overwrite these values.
            processor->engine.bandLowHz = c.lowHz;
            processor->engine.bandHighHz = c.highHz;
            tick();
            EXPECT_EQ (editor->bandLowButton.getToggleState(), c.lowOn);
            EXPECT_EQ (editor->bandHighButton.getToggleState(), c.highOn);
            EXPECT_EQ (editor->bandLowButton.getButtonText(), c.lowText);
            EXPECT_EQ (editor->bandHighButton.getButtonText(), c.highText);
        }
    }
}

TEST_F (OpenEditor, TheChartFollowsTheEngineOnlyWhileItIsOn)
{
    // The band limits come from the engine, but style and drive from the parameters, so the test
    // sets each at its own source.
    processor->engine.bandLowHz = 120.0f;
    processor->engine.bandHighHz = 6000.0f;
    setParam ("style", 1.3f);
    setParam ("colorDrive", 60.0f);
    tick();
    auto& chart = editor->spectrumVisualizer;
    EXPECT_EQ (chart.bandLowHz, 120.0f);
    EXPECT_EQ (chart.bandHighHz, 6000.0f);
    EXPECT_FLOAT_EQ (chart.styleValue, 1.3f);
    EXPECT_FLOAT_EQ (chart.colorDriveValue, 60.0f);

    // A handle within half a hertz of the engine is left where the user put it.
    chart.bandLowHz = 120.4f;
    tick();
    EXPECT_EQ (chart.bandLowHz, 120.4f);

    setParam ("chartEnable", 0.0f);
    // No tick is needed for this text: the button's own callback runs as part of the parameter
    // change.
    EXPECT_EQ (editor->chartEnableButton.getButtonText(), "CHART: OFF");
    EXPECT_FALSE (chart.chartEnabled);

    // The new limit is far more than half a hertz from the handle at 120.4 Hz, so the handle can
    // stay there only because the chart is off.
    processor->engine.bandLowHz = 300.0f;
    setParam ("style", 0.2f);
    setParam ("colorEnable", 0.0f);
    tick();
    EXPECT_EQ (chart.bandLowHz, 120.4f);
    EXPECT_FLOAT_EQ (chart.styleValue, 1.3f);
    // Colouration was switched off above, but the chart holds its last state until it is on again.
    EXPECT_TRUE (chart.harmonicsActive);
    // The button, unlike the chart, goes on following the engine.
    EXPECT_EQ (editor->bandLowButton.getButtonText(), "LOW: 300 Hz");

    setParam ("chartEnable", 1.0f);
    EXPECT_EQ (editor->chartEnableButton.getButtonText(), "CHART: ON");
    // Switching the chart on does not have to bring it up to date by itself; the next tick copies
    // over what changed meanwhile.
    tick();
    EXPECT_EQ (chart.bandLowHz, 300.0f);
    EXPECT_FALSE (chart.harmonicsActive);
}

TEST_F (OpenEditor, TheChartAnalysesAtTheRateTheProcessorWasPreparedAt)
{
    // The host may prepare the processor again while the window is open, so the chart must pick up
    // the rate on a tick and not just when it is built.
    processor->prepareToPlay (96000.0, 512);
    tick();
    EXPECT_EQ (editor->spectrumVisualizer.getSampleRate(), 96000.0);

    // A second, lower rate shows that the chart follows in both directions and not just the first
    // time.
    processor->prepareToPlay (44100.0, 512);
    tick();
    EXPECT_EQ (editor->spectrumVisualizer.getSampleRate(), 44100.0);
}

TEST_F (OpenEditor, MetersRiseAtOnceAndFallSmoothly)
{
    auto& engine = processor->engine;
    // The first reading gives the display something other than zero to rise from, and the jump to
    // 6 dB must then show in full after one tick.
    engine.grMeterDb = 2.0f;
    tick();
    engine.grMeterDb = 6.0f;
    tick();
    EXPECT_FLOAT_EQ (editor->grDisplay, 6.0f);

    // With the engine at zero the display keeps 0.85 of its value per tick: 6 becomes 5.1, then
    // 4.335. The second tick matters, because taking off a fixed 0.9 would also give 5.1 at first
    // but then 4.2.
    engine.grMeterDb = 0.0f;
    tick();
    EXPECT_FLOAT_EQ (editor->grDisplay, 5.1f);
    tick();
    EXPECT_FLOAT_EQ (editor->grDisplay, 4.335f);

    engine.inputPeak = 1.0f;
    engine.outputPeak = 0.5f;
    tick();
    EXPECT_FLOAT_EQ (editor->inLevelDisplay, 1.0f);
    EXPECT_FLOAT_EQ (editor->outLevelDisplay, 0.5f);

    // The two levels keep 0.9 of their value per tick. The input falls from 1 to 0.9 and then
    // 0.81; the output would fall to 0.45, but the engine's 0.6 is higher and wins.
    engine.inputPeak = 0.0f;
    engine.outputPeak = 0.6f;
    tick();
    EXPECT_FLOAT_EQ (editor->inLevelDisplay, 0.9f);
    EXPECT_FLOAT_EQ (editor->outLevelDisplay, 0.6f) << "a higher engine value replaces the decay";
    tick();
    EXPECT_FLOAT_EQ (editor->inLevelDisplay, 0.81f);
}

TEST_F (OpenEditor, ButtonTextsTellTheirState)
{
    setParam ("autoGain", 1.0f);
    // With auto gain on, the button shows the gain the engine reports, and a zero still gets its
    // plus sign.
    processor->engine.autoMakeupDb = 0.0f;
    tick();
    EXPECT_EQ (editor->autoGainButton.getButtonText(), "AUTO: +0.0 dB");
    processor->engine.autoMakeupDb = 3.5f;
    tick();
    EXPECT_EQ (editor->autoGainButton.getButtonText(), "AUTO: +3.5 dB");
    // The engine still holds 3.5 dB here, so the plain text shows that the switch decides and not
    // the value.
    setParam ("autoGain", 0.0f);
    tick();
    EXPECT_EQ (editor->autoGainButton.getButtonText(), "AUTO GAIN");

    setParam ("bypass", 1.0f);
    tick();
    EXPECT_EQ (editor->bypassButton.getButtonText(), "   BYPASS");
    setParam ("bypass", 0.0f);
    tick();
    EXPECT_EQ (editor->bypassButton.getButtonText(), "   ACTIVE");
    // An LV2 host's enabled port bypasses the audio without the switch.
    processor->engine.hostBypass = true;
    tick();
    EXPECT_EQ (editor->bypassButton.getButtonText(), "   BYPASS");
    // The host's bypass changes just the text. The button's state stays tied to the bypass
    // parameter, which nobody has set.
    EXPECT_FALSE (editor->bypassButton.getToggleState());
    processor->engine.hostBypass = false;
    tick();
    EXPECT_EQ (editor->bypassButton.getButtonText(), "   ACTIVE");

    // Switching colouration off also greys the character line, compared with the amber it has
    // while on.
    setParam ("colorEnable", 0.0f);
    tick();
    EXPECT_EQ (editor->colorEnableButton.getButtonText(), "COLOR: OFF");
    EXPECT_EQ (editor->colorCharacterLabel.findColour (juce::Label::textColourId), juce::Colour (0xff70819c));

    // Each tick writes the current preset's name over whatever the display shows. Tests that put a
    // marker text there must therefore not let a tick happen before they check it.
    editor->presetDisplayButton.setButtonText ("something else");
    tick();
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), processor->presetManager.currentPresetName);
}

TEST_F (OpenEditor, DeltaAuditionAsksForDriveBelowHalfAPercent)
{
    // Delta alone is not enough for the request: at zero drive there is nothing to listen to, so
    // the character line asks for more.
    setParam ("colorDelta", 1.0f);
    setParam ("colorDrive", 0.0f);
    tick();
    EXPECT_EQ (editor->colorDeltaButton.getButtonText(), "DELTA: SOLO");
    EXPECT_EQ (editor->colorCharacterLabel.getText(), "DELTA AUDITION | INCREASE DRIVE");
    EXPECT_EQ (editor->colorCharacterLabel.findColour (juce::Label::textColourId), juce::Colour (0xffffea00));

    // Exactly 0.5 already counts as enough drive; the request appears below that.
    setParam ("colorDrive", 0.5f);
    tick();
    EXPECT_EQ (editor->colorCharacterLabel.getText(), "AUDITIONING PURE HARMONIC DELTA");
}

//==============================================================================
TEST_F (OpenEditor, SnapRoundsTheStyleAndTheParameterFollows)
{
    struct Case
    {
        float style;
        float snapped;
    };
    // Halves round up: 0.5 becomes 1 and 1.5 becomes 2. The case at 1 checks that a whole value is
    // left alone.
    const Case cases[] = { { 0.73f, 1.0f }, { 0.5f, 1.0f }, { 1.5f, 2.0f }, { 0.2f, 0.0f }, { 1.0f, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        // The lock is released first so that the slider, back at its fine interval, accepts a
        // value between the steps, and so that setting the lock below is a real change that runs
        // the click.
        setParam ("styleLock", 0.0f);
        setParam ("style", c.style);
        // The switch's click, as a host change of "styleLock" would also run it.
        setParam ("styleLock", 1.0f);
        EXPECT_EQ (editor->styleSlider.getValue(), c.snapped);
        EXPECT_FLOAT_EQ (param ("style"), c.snapped);
        // The interval of 1 is what keeps later moves of the slider on whole styles; releasing the
        // lock brings back 0.001.
        EXPECT_EQ (editor->styleSlider.getInterval(), 1.0);
        EXPECT_EQ (editor->styleReadoutLabel.findColour (juce::Label::textColourId), juce::Colour (0xfffff176));

        setParam ("styleLock", 0.0f);
        EXPECT_EQ (editor->styleSlider.getInterval(), 0.001);
        EXPECT_FLOAT_EQ (param ("style"), c.snapped) << "going back to HYBRID keeps the value";
    }

    // No tick has run in this test, so the readout text checked below must come from the snap
    // itself.
    setParam ("style", 0.73f);
    setParam ("styleLock", 1.0f);
    EXPECT_EQ (editor->styleReadoutLabel.getText(), "FET: 0%   |   OPTO: 100%   |   TUBE: 0%");
}

TEST_F (EditorFixture, OpeningInSnapModeSnapsTheStyleBeforeTheFirstTick)
{
    // Both parameters are set before the window exists, as when a saved session is opened, so no
    // click of the switch ever happens. The window has to notice the locked state while it is
    // being built.
    setParam ("styleLock", 1.0f);
    setParam ("style", 0.73f);
    openEditor();

    // The snapped value must be written back to the parameter, not just shown, or the sound would
    // keep using 0.73.
    EXPECT_FLOAT_EQ (param ("style"), 1.0f);
    EXPECT_EQ (editor->styleSlider.getInterval(), 1.0);
    EXPECT_EQ (editor->styleReadoutLabel.getText(), "FET: 0%   |   OPTO: 100%   |   TUBE: 0%");
    EXPECT_EQ (editor->styleReadoutLabel.findColour (juce::Label::textColourId), juce::Colour (0xfffff176));
}

TEST_F (EditorFixture, OpeningShowsTheCurrentCurveAndChartState)
{
    setParam ("threshold", -30.0f);
    setParam ("ratio", 8.0f);
    setParam ("knee", 10.0f);
    setParam ("chartEnable", 0.0f);
    openEditor();

    // No tick has run yet, so the curve must have been given these values while the window was
    // built.
    EXPECT_FLOAT_EQ (editor->transferCurve.getThresholdDb(), -30.0f);
    EXPECT_FLOAT_EQ (editor->transferCurve.getRatio(), 8.0f);
    EXPECT_FLOAT_EQ (editor->transferCurve.getKneeDb(), 10.0f);

    // With the chart off the toggle never ran: the button keeps its first text until a tick.
    EXPECT_EQ (editor->chartEnableButton.getButtonText(), "CHART: ON");
    EXPECT_TRUE (editor->spectrumVisualizer.chartEnabled);
    tick();
    EXPECT_EQ (editor->chartEnableButton.getButtonText(), "CHART: OFF");
    EXPECT_FALSE (editor->spectrumVisualizer.chartEnabled);
}

TEST_F (OpenEditor, KnobMovesRedrawTheTransferCurve)
{
    // Each change must reach the curve as it happens, as no tick follows. The ratio of 20 is one
    // of the steps, so step mode leaves it as it is.
    setParam ("threshold", -40.0f);
    setParam ("knee", 0.0f);
    setParam ("ratio", 20.0f);
    EXPECT_FLOAT_EQ (editor->transferCurve.getThresholdDb(), -40.0f);
    EXPECT_FLOAT_EQ (editor->transferCurve.getKneeDb(), 0.0f);
    EXPECT_FLOAT_EQ (editor->transferCurve.getRatio(), 20.0f);
}

TEST_F (OpenEditor, StepButtonSnapsTheRatioAndTheWheelWalksTheSteps)
{
    // Off, then on from 5.9: the nearest step, ties to the lower one.
    click (editor->ratioStepButton);
    // The window opens in step mode, so the first click switches it off.
    EXPECT_FALSE (editor->ratioKnob.steppedMode);

    struct Case
    {
        float ratio;
        float stepped;
    };
    // The steps are 2, 4, 8, 12 and 20. 5.9 is 1.9 from 4 and 2.1 from 8, so it goes to 4; 17 is
    // nearer to 20 than to 12. The others lie exactly halfway and take the lower step: 3 goes to
    // 2, 6 to 4, 10 to 8 and 16 to 12.
    const Case cases[] = { { 5.9f, 4.0f }, { 3.0f, 2.0f }, { 6.0f, 4.0f }, { 10.0f, 8.0f }, { 16.0f, 12.0f },
                           { 17.0f, 20.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ratio);
        // Step mode is off at this point of each round, so the knob can hold a ratio between two
        // steps until the click.
        setParam ("ratio", c.ratio);
        click (editor->ratioStepButton); // on
        EXPECT_TRUE (editor->ratioKnob.steppedMode);
        EXPECT_FLOAT_EQ (param ("ratio"), c.stepped);
        click (editor->ratioStepButton); // off
        EXPECT_FALSE (editor->ratioKnob.steppedMode);
        EXPECT_FLOAT_EQ (param ("ratio"), c.stepped) << "switching off keeps the value";
    }

    // The loop ends with step mode off, so it is switched on again for the wheel.
    click (editor->ratioStepButton);
    struct Wheel
    {
        float from;
        int direction;
        float to;
    };
    // From between the steps, 5.9, one notch up leads to 8. At the ends, 2 and 20, a further notch
    // stays where it is and does not wrap round.
    const Wheel wheels[] = { { 5.9f, +1, 8.0f }, { 2.0f, -1, 2.0f }, { 20.0f, +1, 20.0f }, { 12.0f, -1, 8.0f } };
    for (const auto& w : wheels)
    {
        SCOPED_TRACE (w.from);
        setParam ("ratio", w.from);
        // Calls the button's callback directly with the direction, so no wheel event has to be
        // made up.
        editor->ratioStepButton.onWheelStep (w.direction);
        EXPECT_FLOAT_EQ (param ("ratio"), w.to);
    }

    // The timer shows the knob's mode on the button.
    editor->ratioKnob.steppedMode = false;
    // The mode was changed on the knob alone, without a click, and the tick must bring the button
    // into line with it.
    tick();
    EXPECT_FALSE (editor->ratioStepButton.getToggleState());
}

TEST_F (OpenEditor, BandButtonsWriteLowThenHighAsSeparateGestures)
{
    struct Case
    {
        const char* what;
        juce::Button& (*button) (Editor&);
        // The limits in the engine when the button is pressed, followed by what both parameters
        // must hold afterwards.
        float engineLow, engineHigh;
        float low, high;
    };
    const Case cases[] = {
        { "LOW on", [] (Editor& e) -> juce::Button& { return e.bandLowButton; }, 20.0f, 20000.0f, 120.0f, 20000.0f },
        { "LOW off", [] (Editor& e) -> juce::Button& { return e.bandLowButton; }, 120.0f, 8000.0f, 20.0f, 8000.0f },
        { "LOW at 22 Hz counts as off", [] (Editor& e) -> juce::Button& { return e.bandLowButton; }, 22.0f, 20000.0f,
          120.0f, 20000.0f },
        { "HIGH on", [] (Editor& e) -> juce::Button& { return e.bandHighButton; }, 20.0f, 20000.0f, 20.0f, 6000.0f },
        { "HIGH off", [] (Editor& e) -> juce::Button& { return e.bandHighButton; }, 300.0f, 6000.0f, 300.0f, 20000.0f },
        { "HIGH at 19800 Hz counts as off", [] (Editor& e) -> juce::Button& { return e.bandHighButton; }, 20.0f,
          19800.0f, 20.0f, 6000.0f },
        { "FULL SPECTRUM", [] (Editor& e) -> juce::Button& { return e.bandResetButton; }, 120.0f, 6000.0f, 20.0f,
          20000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The parameters start at values that appear in no case. "LOW off" must then leave the
        // high limit at the engine's 8000 Hz and not at the parameter's 2000, which shows that the
        // buttons work from the limits in effect.
        setParam ("bandLow", 1000.0f);
        setParam ("bandHigh", 2000.0f);
        processor->engine.bandLowHz = c.engineLow;
        processor->engine.bandHighHz = c.engineHigh;

        HostProbe host (*processor);
        click (c.button (*editor));

        EXPECT_FLOAT_EQ (param ("bandLow"), c.low);
        EXPECT_FLOAT_EQ (param ("bandHigh"), c.high);
        // The whole log is compared, so the low gesture must be closed before the high one opens,
        // both are written even if one limit stays as it was, and no other parameter is touched.
        const std::vector<juce::String> expected { "begin bandLow", "set bandLow", "end bandLow",
                                                   "begin bandHigh", "set bandHigh", "end bandHigh" };
        EXPECT_EQ (host.events, expected);
    }

    // While no audio runs the engine does not move, so LOW keeps writing 120 Hz.
    processor->engine.bandLowHz = 20.0f;
    // Each click flips the button's own state, yet both write 120 Hz, because the engine's 20 Hz
    // decides. Going by the button's state would write 20 Hz on one of the two clicks.
    click (editor->bandLowButton);
    click (editor->bandLowButton);
    EXPECT_FLOAT_EQ (param ("bandLow"), 120.0f);
}

TEST_F (OpenEditor, ChartHandlesWriteTheBandLimitsSnappedToWholeHertz)
{
    // 250.4 is rounded to 250, and 30000 is held at the upper end of the range, 20000.
    editor->spectrumVisualizer.onBandLimitsChanged (250.4f, 30000.0f);
    EXPECT_FLOAT_EQ (param ("bandLow"), 250.0f);
    EXPECT_FLOAT_EQ (param ("bandHigh"), 20000.0f);

    // The same range applies at the bottom, where 5 becomes 20. This calls the window's function
    // directly, not through the chart's callback.
    editor->setBandLimitsFromGui (5.0f, 9000.0f);
    EXPECT_FLOAT_EQ (param ("bandLow"), 20.0f);
    EXPECT_FLOAT_EQ (param ("bandHigh"), 9000.0f);
}

//==============================================================================
namespace
{
// A copy of what the tests check in a menu item, so that it can be used after the iterator, or the
// menu itself, is gone.
struct MenuEntry
{
    int id;
    juce::String text;
    bool enabled, ticked, hasSubMenu;
};

// Lists one level of a menu. Separators are left out, so positions in the result count real items
// only, and a submenu appears as a single entry marked hasSubMenu.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (! item.isSeparator)
            entries.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.subMenu != nullptr });
    }
    return entries;
}

// Finds a submenu by its title and lists its items. The result is empty if there is none, which
// the callers catch by checking the size or by looking up an id.
std::vector<MenuEntry> subMenuEntries (const juce::PopupMenu& menu, const juce::String& title)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == title && it.getItem().subMenu != nullptr)
            return entriesOf (*it.getItem().subMenu);
    return {};
}

// Returns the first entry with this id, or null. The pointer goes into the vector passed in, so
// with a temporary vector it may be used only within the same expression.
const MenuEntry* findEntry (const std::vector<MenuEntry>& entries, int id)
{
    for (const auto& e : entries)
        if (e.id == id)
            return &e;
    return nullptr;
}
} // namespace

TEST_F (OpenEditor, PresetMenuListsThePresetsAndTheConfigurationCommands)
{
    // The menu is built without being shown, so its contents can be read with no window open.
    const auto menu = editor->buildPresetMenu();
    const auto main = entriesOf (menu);

    // Two submenus and seven commands. The loop below relies on this count, as it reads the
    // commands from position 2 on.
    ASSERT_EQ (main.size(), 9u);
    EXPECT_EQ (main[0].text, "Factory Presets");
    EXPECT_TRUE (main[0].hasSubMenu);
    EXPECT_EQ (main[1].text, "User Presets");
    EXPECT_TRUE (main[1].hasSubMenu);

    struct Command
    {
        int id;
        const char* text;
        bool enabled;
    };
    const Command commands[] = {
        { 1, "Save Current Settings as New Preset...", true },
        { 2, "Delete Current User Preset", false }, // "Default (Clean Studio)" is current
        { 3, "Save as User Default Configuration", true },
        { 4, "Load User Default Configuration", false }, // no default saved yet
        { 5, "Reset to Factory Default", true },
        { 6, "Export Configuration File (.qvnpreset)...", true },
        { 7, "Import Configuration File (.qvnpreset)...", true },
    };
    for (size_t i = 0; i < std::size (commands); ++i)
    {
        SCOPED_TRACE (commands[i].text);
        EXPECT_EQ (main[i + 2].id, commands[i].id);
        EXPECT_EQ (main[i + 2].text, commands[i].text);
        EXPECT_EQ (main[i + 2].enabled, commands[i].enabled);
        EXPECT_FALSE (main[i + 2].ticked);
    }

    const auto factory = subMenuEntries (menu, "Factory Presets");
    ASSERT_EQ (factory.size(), processor->presetManager.factoryPresets.size());
    for (size_t i = 0; i < factory.size(); ++i)
    {
        // Factory items are numbered from 100, so the id carries the preset's index: 102 is index
        // 2.
        EXPECT_EQ (factory[i].id, 100 + (int) i);
        EXPECT_EQ (factory[i].text, processor->presetManager.factoryPresets[i].name);
        EXPECT_TRUE (factory[i].enabled);
        EXPECT_EQ (factory[i].ticked, i == 0) << "only the current preset is ticked";
    }

    const auto user = subMenuEntries (menu, "User Presets");
    // An empty folder still gives one entry, a disabled line whose id, 999, stands for no preset.
    ASSERT_EQ (user.size(), 1u);
    EXPECT_EQ (user[0].id, 999);
    EXPECT_EQ (user[0].text, "(No user presets saved)");
    EXPECT_FALSE (user[0].enabled);
}

TEST_F (OpenEditor, PresetMenuSeesTheFolderAsItIsWhenItOpens)
{
    auto& presets = processor->presetManager;
    // Saved under the name of a factory preset on purpose: ticks go by name, so both lists must
    // mark it.
    ASSERT_TRUE (presets.saveUserPreset ("Punchy Drum Bus"));
    presets.loadFactoryPreset (2); // the factory "Punchy Drum Bus": same name, ticked in both lists
    ASSERT_EQ (presets.currentPresetName, "Punchy Drum Bus");

    // A file dropped into the folder from outside shows up at the next opening.
    ASSERT_TRUE (presets.saveStateToXmlFile (presets.getPresetsDir().getChildFile ("Outside.qvnpreset")));
    presets.saveUserDefault();
    // Saving the default configuration makes "User Default" the current name, so the factory
    // preset is loaded once more to bring the shared name back before the menu is built.
    presets.loadFactoryPreset (2);

    const auto menu = editor->buildPresetMenu();
    const auto user = subMenuEntries (menu, "User Presets");
    // The saved default configuration is not listed here; it has its own command in the main menu.
    ASSERT_EQ (user.size(), 2u);
    EXPECT_EQ (user[0].id, 200);
    EXPECT_EQ (user[1].id, 201);

    // The test does not assume which of the two files comes first in the list.
    const auto* userTwin = user[0].text == "Punchy Drum Bus" ? &user[0] : &user[1];
    EXPECT_TRUE (userTwin->ticked);
    // The list is a temporary that lives until the end of this statement, so the pointer into it
    // can still be read here.
    EXPECT_TRUE (findEntry (subMenuEntries (menu, "Factory Presets"), 102)->ticked);

    const auto main = entriesOf (menu);
    EXPECT_TRUE (findEntry (main, 2)->enabled) << "any preset but the clean default may be deleted";
    EXPECT_TRUE (findEntry (main, 4)->enabled) << "a default configuration now exists";
}

TEST_F (OpenEditor, PresetMenuResultsRunTheirOperation)
{
    auto& presets = processor->presetManager;
    // The handler is given the numbers of factory and user presets as they were when the menu was
    // built, and uses them to tell which ids stand for a preset.
    const int factoryCount = (int) presets.factoryPresets.size();

    // Factory item: loads it and shows its name at once.
    editor->handlePresetMenuResult (102, factoryCount, 0);
    EXPECT_EQ (presets.currentPresetName, presets.factoryPresets[2].name);
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), presets.factoryPresets[2].name);

    // An index that was valid when the menu was built but is gone now loads nothing and still updates.
    editor->presetDisplayButton.setButtonText ("stale");
    // Claims one user preset, so id 200 is within range, although the folder holds none.
    editor->handlePresetMenuResult (200, factoryCount, 1);
    EXPECT_EQ (presets.currentPresetName, presets.factoryPresets[2].name);
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), presets.factoryPresets[2].name);

    // Save and load the default configuration: both show "User Default".
    setParam ("threshold", -33.0f);
    editor->handlePresetMenuResult (3, factoryCount, 0);
    EXPECT_TRUE (presets.hasUserDefault());
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), "User Default");

    // Moves the threshold away from the saved value, so that -33 afterwards can only come from the
    // loaded file.
    setParam ("threshold", -10.0f);
    editor->handlePresetMenuResult (4, factoryCount, 0);
    EXPECT_FLOAT_EQ (param ("threshold"), -33.0f);
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), "User Default");

    // Reset: factory preset 0.
    editor->handlePresetMenuResult (5, factoryCount, 0);
    EXPECT_EQ (presets.currentPresetName, "Default (Clean Studio)");
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), "Default (Clean Studio)");

    // User item, then delete it.
    ASSERT_TRUE (presets.saveUserPreset ("Mine"));
    // Loads another preset first, so that the name "Mine" below has to come from the menu result
    // and not from the save.
    presets.loadFactoryPreset (1);
    editor->handlePresetMenuResult (200, factoryCount, 1);
    EXPECT_EQ (presets.currentPresetName, "Mine");
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), "Mine");

    editor->handlePresetMenuResult (2, factoryCount, 1);
    EXPECT_FALSE (presets.getPresetsDir().getChildFile ("Mine.qvnpreset").exists());
    // Which preset is current after the deletion is left open here; the display just has to show
    // it.
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), presets.currentPresetName);

    // Dismissed and unknown results touch nothing.
    editor->presetDisplayButton.setButtonText ("untouched");
    // These ids lie around the valid ranges: 0 is a dismissed menu, 8 follows the last command, 99
    // precedes the first factory preset, 100 + factoryCount follows the last one, and 999 is the
    // empty-list line. The marker text survives because no message is pumped here and no tick
    // runs.
    for (const int r : { 0, 8, 99, 100 + factoryCount, 999 })
        editor->handlePresetMenuResult (r, factoryCount, 0);
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), "untouched");
}

TEST_F (OpenEditor, PreviousAndNextStepThroughThePresets)
{
    auto& presets = processor->presetManager;
    // Starts from factory preset 0, so next leads to 1 and previous back to 0.
    click (editor->presetNextButton);
    EXPECT_EQ (presets.currentPresetName, presets.factoryPresets[1].name);
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), presets.factoryPresets[1].name);

    click (editor->presetPrevButton);
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), presets.factoryPresets[0].name);
}

TEST_F (OpenEditor, ExportAndImportShowTheFileNameUntilTheNextTick)
{
    auto& presets = processor->presetManager;
    const auto folder = home.folder().getChildFile ("exports");
    ASSERT_TRUE (folder.createDirectory());

    setParam ("makeup", 7.0f);
    editor->exportPresetTo (folder.getChildFile ("Shared Setting"));
    const auto written = folder.getChildFile ("Shared Setting.qvnpreset");
    EXPECT_TRUE (written.existsAsFile()) << "the extension is appended";
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), "Shared Setting");
    // Exporting writes a copy and does not change which preset is current, so the next tick brings
    // the old name back.
    EXPECT_EQ (presets.currentPresetName, "Default (Clean Studio)");
    tick();
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), "Default (Clean Studio)");

    // A cancelled chooser is passed on as an empty File, which must neither write anything nor
    // change the display.
    editor->exportPresetTo (juce::File()); // cancelled
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), "Default (Clean Studio)");

    // Moves the value away from the exported 7 dB so that the import has something to restore.
    setParam ("makeup", 0.0f);
    editor->importPresetFrom (written);
    EXPECT_FLOAT_EQ (param ("makeup"), 7.0f);
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), "Shared Setting");

    // A missing file or a folder (or a cancelled chooser) does nothing at all.
    editor->presetDisplayButton.setButtonText ("untouched");
    editor->importPresetFrom (folder.getChildFile ("missing.qvnpreset"));
    editor->importPresetFrom (folder);
    editor->importPresetFrom (juce::File());
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), "untouched");

    // A file that fails to load still shows its name for one tick.
    const auto broken = folder.getChildFile ("Broken.qvnpreset");
    // The file exists, so it passes the check that stopped the ones above and fails later, when it
    // is parsed.
    ASSERT_TRUE (broken.replaceWithText ("not xml"));
    editor->importPresetFrom (broken);
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), "Broken");
    // The failed load leaves the name from the earlier import in place, while the display briefly
    // shows "Broken".
    EXPECT_EQ (presets.currentPresetName, "Shared Setting");
}

//==============================================================================
namespace
{
// Looks through the top-level windows from last to first for an alert window and returns null if
// none is open. The dialog is not owned by the caller and deletes itself when it closes.
juce::AlertWindow* openDialog()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* dialog = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            return dialog;
    return nullptr;
}
} // namespace

TEST_F (OpenEditor, SaveDialogAsksForANameAndSavesOnlyANonBlankOne)
{
    struct Case
    {
        const char* what;
        juce::String typed;
        int key;
        // Saving and refreshing the display are separate results: a name of blanks saves nothing
        // but still refreshes the display, while an empty field does neither.
        bool saved;
        bool displayUpdated;
    };
    const Case cases[] = {
        { "return saves", "Vocal Chain", juce::KeyPress::returnKey, true, true },
        { "blank name", "   ", juce::KeyPress::returnKey, false, true },
        { "empty field", "", juce::KeyPress::returnKey, false, false },
        { "escape cancels", "Never Saved", juce::KeyPress::escapeKey, false, false },
    };

    auto& presets = processor->presetManager;
    // The messages pumped below would otherwise let the timer replace the marker text "before"
    // with the preset's name.
    stopEditorTimer();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editor->handlePresetMenuResult (1, (int) presets.factoryPresets.size(), 0);
        auto* dialog = openDialog();
        // Opening the dialog does not block: it is there as soon as the handler returns, and the
        // test goes on to work it.
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), "Save User Preset");
        ASSERT_NE (dialog->getTextEditor ("presetName"), nullptr);
        EXPECT_EQ (dialog->getTextEditorContents ("presetName"), "My Custom Setting");
        EXPECT_EQ (dialog->getNumButtons(), 2);
        EXPECT_EQ (&dialog->getLookAndFeel(), &editor->mainLookAndFeel);
        EXPECT_EQ (dialog->findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff222222));

        dialog->getTextEditor ("presetName")->setText (c.typed, false);
        editor->presetDisplayButton.setButtonText ("before");
        // The call goes through juce::Component, where keyPressed is public.
        EXPECT_TRUE (static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (c.key)));
        // Closing is finished through messages: the dialog's callback, which saves the preset, and
        // its deletion run here.
        pumpMessages();

        EXPECT_EQ (openDialog(), nullptr) << "the dialog deletes itself";
        // For a blank name the trimmed text is empty and the path would be just the extension, so
        // the second condition makes sure such a case counts as not saved.
        EXPECT_EQ (presets.getPresetsDir().getChildFile (c.typed.trim() + ".qvnpreset").existsAsFile()
                       && c.typed.trim().isNotEmpty(),
                   c.saved);
        EXPECT_EQ (editor->presetDisplayButton.getButtonText(),
                   c.displayUpdated ? presets.currentPresetName : juce::String ("before"));
    }
    // Of the four cases only the first saved anything, so its name is still the current one.
    EXPECT_EQ (presets.currentPresetName, "Vocal Chain");
}

TEST_F (OpenEditor, ClosingTheWindowClosesItsSaveDialogAndStopsTheTimer)
{
    editor->showSavePresetDialog();
    ASSERT_NE (openDialog(), nullptr);

    // A SafePointer turns null when its component is deleted, so the dialog's end can be checked
    // without touching freed memory.
    juce::Component::SafePointer<juce::AlertWindow> dialog (openDialog());
    editor.reset();
    // Checked before any message is pumped: the dialog must be gone by the time the window's
    // destructor returns, not at some later point.
    EXPECT_EQ (dialog.getComponent(), nullptr) << "the dialog draws with the window's look-and-feel";
    pumpMessages(); // its callback now runs with nothing left to act on
    EXPECT_EQ (processor->presetManager.currentPresetName, "Default (Clean Studio)");
}

TEST_F (OpenEditor, ClosingTheWindowClosesItsOpenPresetMenu)
{
    auto& desktop = juce::Desktop::getInstance();
    // Counting the top-level windows avoids any need to know the menu's own class.
    const int before = desktop.getNumComponents();
    editor->showPresetMenu();
    EXPECT_GT (desktop.getNumComponents(), before) << "the menu opens as a window of its own";

    editor.reset();
    pumpMessages(); // the dismissed menu reports 0 to a callback whose window is gone
    EXPECT_EQ (desktop.getNumComponents(), before);
    EXPECT_EQ (processor->presetManager.currentPresetName, "Default (Clean Studio)");
}

namespace
{
// The top-level windows other than the editor that draw with its look-and-feel: its open menu.
std::vector<juce::Component*> menuWindowsOf (Editor& e)
{
    // Each window has its own mainLookAndFeel object, so comparing its address tells the menus of
    // two instances apart. The pointers are not owned and go stale when a menu closes.
    std::vector<juce::Component*> windows;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != &e && &c->getLookAndFeel() == &e.mainLookAndFeel)
            windows.push_back (c);
    return windows;
}
} // namespace

TEST_F (OpenEditor, ClosingTheWindowLeavesAnotherInstancesPresetMenuOpen)
{
    // Two instances in one host, each with its preset menu open.
    auto otherProcessor = std::make_unique<Proc>();
    // Declared after its processor, so the second window is destroyed first, even if a failed
    // assertion leaves the test early.
    std::unique_ptr<Editor> other (dynamic_cast<Editor*> (otherProcessor->createEditor()));
    ((juce::Timer*) other.get())->stopTimer();
    // Both timers are stopped because messages are pumped while the menus are open, and the test
    // is about closing, not refreshing.
    stopEditorTimer();

    auto& desktop = juce::Desktop::getInstance();
    const int before = desktop.getNumComponents();
    editor->showPresetMenu();
    other->showPresetMenu();
    ASSERT_EQ (menuWindowsOf (*editor).size(), 1u);
    ASSERT_EQ (menuWindowsOf (*other).size(), 1u);
    // The SafePointer shows whether the menu survives the other window's closing, where a plain
    // pointer could be left dangling.
    juce::Component::SafePointer<juce::Component> otherMenu (menuWindowsOf (*other).front());

    editor.reset();
    pumpMessages();
    ASSERT_NE (otherMenu.getComponent(), nullptr) << "the other instance's menu is still there";
    EXPECT_TRUE (otherMenu->isVisible());
    EXPECT_TRUE (otherMenu->isCurrentlyModal (false)) << "and still waits for the user's choice";
    // Two menus were opened and one is left, so closing the first window took away its own menu
    // and no other.
    EXPECT_EQ (desktop.getNumComponents(), before + 1);

    // It still works: a choice there reaches its own instance.
    otherMenu->exitModalState (102);
    pumpMessages();
    EXPECT_EQ (otherProcessor->presetManager.currentPresetName, otherProcessor->presetManager.factoryPresets[2].name);
    // The choice made in one instance must not reach the processor of the other.
    EXPECT_EQ (processor->presetManager.currentPresetName, "Default (Clean Studio)");

    other.reset();
    pumpMessages();
    EXPECT_EQ (desktop.getNumComponents(), before);
}

TEST_F (EditorFixture, WindowsCanBeOpenedAndClosedManyTimesOverOneProcessor)
{
    for (int i = 0; i < 3; ++i)
    {
        openEditor();
        ASSERT_NE (editor, nullptr);
        // Without zenity or kdialog JUCE's own chooser opens as a component and must go with the
        // window; a native one would be a real dialog, which a test must not open.
        if (! juce::FileChooser::isPlatformDialogAvailable())
        {
            editor->showExportChooser();
            EXPECT_NE (editor->fileChooser, nullptr);
        }
        // The tick runs with the chooser still open, where there is one, and closing the window
        // then has to take it away too.
        tick();
        editor.reset();
    }

    // The processor keeps working after its windows are gone.
    processor->prepareToPlay (48000.0, 64);
    // The block has the 64 samples the processor was just prepared for. The audio itself is not
    // checked; processing must simply work with no window left.
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    processor->processBlock (block, midi);
}

TEST_F (OpenEditor, EveryToggleButtonLooksUpItsSchemeByComponentId)
{
    struct Case
    {
        juce::Button& button;
        const char* id;
        const char* tooltip;
    };
    auto& e = *editor;
    const Case cases[] = {
        { e.autoGainButton, "autoGain", "" },
        { e.ratioStepButton, "ratioStep",
          "Ratio Step Mode: When selected, progress ratio in discrete steps (2:1, 4:1, 8:1, 12:1, 20:1). When "
          "deselected, progress smoothly." },
        { e.bypassButton, "bypass", "Toggle full plugin bypass (A/B testing)" },
        { e.presetPrevButton, "presetPrev", "Previous preset" },
        { e.presetDisplayButton, "presetDisplay", "Click to open Preset Browser & Configuration Menu" },
        { e.presetNextButton, "presetNext", "Next preset" },
        { e.colorEnableButton, "colorEnable", "Enable or bypass analog harmonic coloration" },
        { e.colorDeltaButton, "colorDelta",
          "Audition Delta: Listen only to the pure harmonic coloration impact added to the signal" },
        { e.chartEnableButton, "chartEnable", "" },
        { e.bandLowButton, "bandLow", "" },
        { e.bandHighButton, "bandHigh", "" },
        { e.bandResetButton, "bandReset", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // The component ID is the key by which the look-and-feel picks a button's scheme, so a
        // changed or missing one would alter the drawing without any compile error.
        EXPECT_EQ (c.button.getComponentID(), c.id);
        EXPECT_EQ (c.button.getTooltip(), c.tooltip);
        EXPECT_EQ (&c.button.getLookAndFeel(), &e.mainLookAndFeel);
    }
    EXPECT_EQ (e.styleLockSwitch.getTooltip(),
               "Switch Compressor Type between continuous HYBRID morphing and discrete SNAP modes");
    // The preset display opens a menu and the reset button does one job, so neither keeps a state.
    // The band buttons do flip on a click, and the next tick then sets them from the engine's
    // limits.
    EXPECT_FALSE (e.presetDisplayButton.getClickingTogglesState());
    EXPECT_TRUE (e.bandLowButton.getClickingTogglesState());
    EXPECT_FALSE (e.bandResetButton.getClickingTogglesState());
}
