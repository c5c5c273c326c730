#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/MeterLayout.h"
#include "editor/controls/CompressionCurveComponent.h"
#include "editor/controls/CompressorLookAndFeel.h"
#include "editor/controls/ControlPicture.h"
#include "editor/controls/PaintCache.h"
#include "editor/controls/RatioStepButton.h"
#include "editor/controls/SegmentedSliderSwitch.h"
#include "editor/controls/SmokePurpleLookAndFeel.h"
#include "editor/controls/chart/SpectrumVisualizer.h"
#include "editor/controls/SteppedRatioSlider.h"
#include "editor/controls/WindowRenderer.h"

#include <memory>

class QuorvaneAudioProcessor;

// The plug-in window, fixed at 1060 x 750. Controls are bound to the parameters by attachments;
// a 16 ms timer pulls meters, readouts and the spectrum analysis from the processor.
// Controls are public so that the window can be driven and inspected headlessly.
class QuorvaneAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     private juce::Timer
{
public:
    explicit QuorvaneAudioProcessorEditor (QuorvaneAudioProcessor&);
    ~QuorvaneAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    //==============================================================================
    // Painting helpers (defined with paint); none of them reads editor state.
    void drawBeveledPanel (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour fillTop, juce::Colour fillBottom,
                           juce::Colour borderStart, juce::Colour borderEnd, float cornerSize, float borderWidth);
    void drawHardwareScrew (juce::Graphics& g, float cx, float cy, float r);
    void drawLevelMeter (juce::Graphics& g, juce::Rectangle<float> r, float levelDb, const juce::String& label,
                         int layers = allLayers);

    // The window's own painting, or only its static or live layer (PaintLayers).
    void paintLayers (juce::Graphics& g, int layers);

    // With the caches (the default) the static layers of the window and the chart, and the
    // controls resting over the window's static layer, are kept as pictures; without them
    // everything is drawn afresh on every paint. Both give the same pixels.
    void setPaintCachesEnabled (bool enabled);

    //==============================================================================
    void setupKnob (juce::Slider& knob, juce::Label& caption, const juce::String& name, const juce::String& unit,
                    juce::Colour accent, juce::Colour captionColour);

    // SNAP: the style slider moves in whole steps and its rounded value is pushed to the parameter;
    // HYBRID: it moves continuously.
    void updateLockMode (bool snap);
    void updateStyleReadout (float styleValue);

    // Writes "bandLow" then "bandHigh", each as its own host-visible gesture.
    void setBandLimitsFromGui (float lowHz, float highHz);

    // "120 Hz", "6.0 kHz", "12.5 kHz": the band buttons' frequency text.
    static juce::String formatFrequency (float hz);

    //==============================================================================
    // Preset browser: the menu, its result, the save dialog and the two file choosers.
    void showPresetMenu();
    juce::PopupMenu buildPresetMenu();
    void handlePresetMenuResult (int result, int factoryCountAtBuild, int userCountAtBuild);
    void showSavePresetDialog();
    void showExportChooser();
    void showImportChooser();
    void exportPresetTo (const juce::File& chosen);
    void importPresetFrom (const juce::File& chosen);
    void updatePresetDisplay();
    void updatePresetDisplay (const juce::String& text);

    //==============================================================================
    QuorvaneAudioProcessor& processorRef;

    // The window paints through a renderer that lets opaque pictures be copied in (OpaqueImage).
    WindowRenderer::Installed windowRenderer;

    CompressorLookAndFeel mainLookAndFeel;
    SmokePurpleLookAndFeel knobLookAndFeel;

    SpectrumVisualizer spectrumVisualizer;
    juce::TextButton chartEnableButton;
    juce::TextButton bandLowButton;
    juce::TextButton bandHighButton;
    juce::TextButton bandResetButton;

    juce::Slider styleSlider;
    SegmentedSliderSwitch styleLockSwitch;
    juce::Label styleTitleLabel;
    juce::Label styleReadoutLabel;

    juce::TextButton bypassButton;
    std::unique_ptr<juce::Drawable> logoDrawable;

    juce::TextButton presetPrevButton;
    juce::TextButton presetDisplayButton;
    juce::TextButton presetNextButton;
    std::unique_ptr<juce::FileChooser> fileChooser;

    juce::TextButton autoGainButton;
    RatioStepButton ratioStepButton;

    juce::Label colorTitleLabel;
    juce::Label colorCharacterLabel;
    juce::TextButton colorEnableButton;
    juce::TextButton colorDeltaButton;

    juce::Slider driveKnob, impactKnob, warmthKnob, toneKnob;
    juce::Label driveCaption, impactCaption, warmthCaption, toneCaption;

    juce::Slider thresholdKnob;
    SteppedRatioSlider ratioKnob;
    juce::Slider attackKnob, releaseKnob, kneeKnob, makeupKnob, mixKnob;

    CompressionCurveComponent transferCurve;

    juce::Label thresholdCaption, ratioCaption, attackCaption, releaseCaption, kneeCaption, makeupCaption, mixCaption;

    // Declared after every control so that they detach before any control goes.
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    std::unique_ptr<ButtonAttachment> bypassAttachment;
    std::unique_ptr<SliderAttachment> thresholdAttachment;
    std::unique_ptr<SliderAttachment> ratioAttachment;
    std::unique_ptr<SliderAttachment> attackAttachment;
    std::unique_ptr<SliderAttachment> releaseAttachment;
    std::unique_ptr<SliderAttachment> kneeAttachment;
    std::unique_ptr<SliderAttachment> makeupAttachment;
    std::unique_ptr<SliderAttachment> mixAttachment;
    std::unique_ptr<SliderAttachment> styleAttachment;
    std::unique_ptr<ButtonAttachment> styleLockAttachment;
    std::unique_ptr<ButtonAttachment> autoGainAttachment;
    std::unique_ptr<ButtonAttachment> colorEnableAttachment;
    std::unique_ptr<ButtonAttachment> colorDeltaAttachment;
    std::unique_ptr<ButtonAttachment> chartEnableAttachment;
    std::unique_ptr<SliderAttachment> colorDriveAttachment;
    std::unique_ptr<SliderAttachment> colorImpactAttachment;
    std::unique_ptr<SliderAttachment> colorWarmthAttachment;
    std::unique_ptr<SliderAttachment> colorToneAttachment;

    float grDisplay = 0.0f;       // dB of gain reduction, rises at once, falls smoothed
    float inLevelDisplay = 0.0f;  // linear peak, falls by 0.9 per tick
    float outLevelDisplay = 0.0f; // linear peak, falls by 0.9 per tick
    juce::Rectangle<int> meterArea;
    MeterLayout meterLayout; // where the metering station's parts lie, for painting and repainting

    // What the metering station shows of the three meter values: the readouts' texts and colours,
    // the bars' heights in pixels (0 when a bar is not drawn) and how many gain-reduction scale
    // labels are lit.
    struct MeterReading
    {
        juce::String inText, grText, outText;
        juce::uint32 inColour = 0, outColour = 0;
        bool inGlow = false, outGlow = false, reducing = false;
        float inBar = 0.0f, grBar = 0.0f, outBar = 0.0f;
        int litGrLabels = 0;
    };
    MeterReading readMeters() const;

    // Repaints the parts of the metering station whose picture changed since they were last asked
    // for: a readout when its text or colour changes, a bar when it moved by a pixel or more, or
    // appeared or vanished, the gain-reduction scale when a label lit up or went out.
    void repaintChangedMeters();

private:
    void stepRatio (int direction);

    void paintChrome (juce::Graphics& g);
    void paintColourationAndMeteringPanels (juce::Graphics& g);
    void paintMeteringStation (juce::Graphics& g, int layers);

    // Gives each control that lies over nothing but the window's static layer a picture of itself
    // over that layer (ControlPicture); the others paint afresh.
    void updateControlPictures();

    // Where the style readout frame, which changes with SNAP/HYBRID, is drawn (with its antialiasing).
    const juce::Rectangle<int> styleReadoutFrameArea { 38, 424, 480, 26 };

    // The logo is the only input of the window's static layer besides its size and scale.
    struct BackgroundKey
    {
        const juce::Drawable* logo = nullptr;
        bool operator== (const BackgroundKey& other) const noexcept { return logo == other.logo; }
    };

    MeterReading shownMeters;
    bool metersShown = false; // false until the first tick asks for every part

    bool paintCachesEnabled = true;
    // Cache: the window's static layer (background, panels, logo) at the last device scale;
    // painted again on a new size, scale or logo.
    PaintCache<BackgroundKey> backgroundCache;
    // Cache: the window's canvas, the static layer with each pictured control painted in place;
    // a control's picture is painted again when it repaints, all of them on a new ground or scale.
    ControlCanvas controlCanvas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneAudioProcessorEditor)
};
