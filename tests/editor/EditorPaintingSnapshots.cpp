// Snapshots of the editor window's own painting: the whole window and its metering station
// in a few meter states.
#include "Snapshots.h"

#include "HeadlessDisplay.h"
#include "editor/QuorvaneAudioProcessorEditor.h"
#include "processor/QuorvaneAudioProcessor.h"

namespace
{
// Paints the real editor with chosen meter readings and keeps the whole window or parts of it.
// Each picture goes through withEditor, which builds a processor and an editor, writes a
// MeterState into the display fields and hands the editor to a render function. Reduction is given
// as positive dB, while the input and output levels are linear, so 1.0 is 0 dB.
struct MeterState { const char* caption; float grDb, inLinear, outLinear; };

// The other two functions pick the "moderate" entry by its index 1, so keep it second. Levels
// convert as 20 log10: 0.6 is -4.4 dB and 2.5 is +8 dB.
const MeterState meterStates[] = {
    { "silence", 0.0f, 0.0f, 0.0f },
    { "moderate: in -4.4 dB, GR 7.5 dB, out -1.4 dB", 7.5f, 0.6f, 0.85f },
    { "hot: in +3.5 dB, GR 18 dB, out 0 dB", 18.0f, 1.5f, 1.0f },
    { "beyond the scales: in +8 dB, GR 30 dB", 30.0f, 2.5f, 0.3f },
};

// The processor and editor live only for this call, so render must return a finished image and
// keep no reference to the editor.
template <typename Fn>
juce::Image withEditor (const MeterState& state, Fn&& render)
{
    ensureHeadlessDisplay();
    QuorvaneAudioProcessor processor;
    QuorvaneAudioProcessorEditor editor (processor);
    // Written after construction and right before rendering, in place of readings from real audio.
    editor.grDisplay = state.grDb;
    editor.inLevelDisplay = state.inLinear;
    editor.outLevelDisplay = state.outLinear;
    return render (editor);
}

juce::Image meteringSheet()
{
    std::vector<std::pair<juce::String, juce::Image>> cells;
    for (const auto& state : meterStates)
        cells.emplace_back (state.caption, withEditor (state, [] (QuorvaneAudioProcessorEditor& editor)
        {
            // meterArea is in window coordinates, so it is multiplied by the snapshot scale to cut
            // the same region out of the scaled image.
            return snapshots::paint (editor).getClippedImage (editor.meterArea * snapshots::scale);
        }));
    return snapshots::sheet (cells, 4);
}

// The window's own painting at its real size, without the controls drawn over it.
juce::Image bareWindow()
{
    return withEditor (meterStates[1], [] (QuorvaneAudioProcessorEditor& editor)
    {
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g (image);
        // Calls paint directly, which draws the editor alone; child components would need
        // paintEntireComponent.
        editor.paint (g);
        return image;
    });
}
// Close-ups of the small hardware details, magnified four times.
juce::Image details()
{
    // Areas are in window pixels for the 1060 x 750 size: the last screw's centre, (1049, 739),
    // lies 13 px inside its area both ways.
    const std::pair<const char*, juce::Rectangle<int>> areas[] = {
        { "title plate", { 10, 6, 240, 66 } },
        { "logo box", { 944, 4, 108, 30 } },
        { "screw (11, 256)", { 0, 244, 24, 24 } },
        { "screw (W - 11, H - 11)", { 1036, 726, 24, 24 } },
        { "dynamics panel corner", { 10, 314, 60, 40 } },
        { "style readout frame", { 30, 416, 60, 40 } },
    };
    constexpr float zoom = 4.0f;
    std::vector<std::pair<juce::String, juce::Image>> cells;
    // The lambda copies area through an initialiser because C++17 does not allow a structured
    // binding to be captured by name.
    for (const auto& [caption, area] : areas)
        cells.emplace_back (caption, withEditor (meterStates[1], [area = area] (QuorvaneAudioProcessorEditor& editor)
        {
            juce::Image image (juce::Image::ARGB, (int) ((float) area.getWidth() * zoom), (int) ((float) area.getHeight() * zoom), true);
            juce::Graphics g (image);
            // Moves the area's corner to the origin first and magnifies second, so the offset
            // stays in window pixels. A 24 x 24 area fills a 96 x 96 image.
            g.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (zoom));
            editor.paint (g);
            return image;
        }));
    return snapshots::sheet (cells, 3);
}
} // namespace

SnapshotTable editorPaintingSnapshots()
{
    return { { "painting_metering_station", meteringSheet }, { "painting_window_without_controls", bareWindow },
             { "painting_details", details } };
}
