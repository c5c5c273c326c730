// Snapshots of the transfer curve at the size the editor gives it (216 x 118).
#include "Snapshots.h"

#include "editor/controls/CompressionCurveComponent.h"

namespace
{
// Draws the compressor's transfer curve for four settings, two with a soft knee and two with a
// hard one, each on a new component so that nothing carries over between cells.
juce::Image transferCurveSheet()
{
    struct Setting { const char* caption; float thresholdDb, ratio, kneeDb; };
    // The captions are plain text and not built from the numbers, so change both together. The
    // order is threshold, ratio, knee.
    const Setting settings[] = {
        { "soft knee: -15 dB, 4:1, 3 dB (defaults)", -15.0f, 4.0f, 3.0f },
        { "wide soft knee: -24 dB, 8:1, 18 dB", -24.0f, 8.0f, 18.0f },
        { "hard knee: -30 dB, 4:1, 0 dB", -30.0f, 4.0f, 0.0f },
        { "hard knee: -10 dB, 20:1, 0 dB", -10.0f, 20.0f, 0.0f },
    };

    std::vector<std::pair<juce::String, juce::Image>> cells;
    for (const auto& s : settings)
    {
        CompressionCurveComponent curve;
        curve.setBounds (0, 0, 216, 118);
        curve.setCurveParameters (s.thresholdDb, s.ratio, s.kneeDb);
        cells.emplace_back (s.caption, snapshots::paint (curve));
    }
    return snapshots::sheet (cells, 2);
}
} // namespace

SnapshotTable curveSnapshots()
{
    return { { "transfer_curve", transferCurveSheet } };
}
