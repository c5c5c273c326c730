#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/controls/ControlPicture.h"
#include "editor/controls/PaintCache.h"
#include "editor/controls/chart/ChartStyle.h"
#include "editor/controls/chart/SpanGraphics.h"
#include "editor/controls/chart/TraceStroke.h"

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

class SpectrumFifo;

// The editor's crossover and spectrum chart. The editor's timer feeds it from the processor's three
// sample queues once per tick through updateFromFifos; everything here runs on the message thread.
class SpectrumVisualizer : public juce::Component
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;   // 2048 samples per analysed block
    static constexpr int numBins = fftSize / 2;     // 1024 kept; the Nyquist bin is dropped
    static constexpr int numBands = 30;
    static constexpr float floorDb = -100.0f;
    static constexpr float disabledDb = -64.0f;
    static constexpr float barMax = 12.0f;
    static constexpr int peakHoldTicks = 28;
    static constexpr float bandEdgeFactor = 1.122462f;  // 2^(1/6): third-octave band edges
    static const std::array<float, numBands> isoCenters;

    SpectrumVisualizer (SpectrumFifo* inputQueue, SpectrumFifo* outputQueue, SpectrumFifo* colorDeltaQueue);
    ~SpectrumVisualizer() override;

    // Analyses every whole 2048-sample block waiting in the three queues, then updates the bars;
    // repaints only when it consumed a block and what the plot shows changed.
    void updateFromFifos();

    // Switching off throws away the queued whole blocks and drops the spectra to -64 dB and the bars to 0.
    void setChartEnabled (bool enabled);

    // The rate the queued samples were produced at; the editor's timer passes the processor's
    // prepared rate so that bins read as true frequencies. Non-positive or non-finite rates are ignored.
    void setSampleRate (double newSampleRateHz);
    double getSampleRate() const noexcept { return sampleRateHz; }
    float getBinWidthHz() const noexcept { return binWidthHz; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // With the cache (the default) the frame, grid, scales, band slots, band boxes and header are
    // kept as a picture that is painted again only when what they show (theme, band limits, chart
    // switch, colouration state, impact), the size or the scale changed; without it every paint
    // draws everything. Both give the same pixels.
    void setPaintCacheEnabled (bool enabled);

    // A canvas of the parent's (ControlPicture) to keep the static layer on, in place over the
    // parent's own static layer; without one the chart keeps it on a transparent picture of its own.
    void setCanvas (ControlCanvas* parentCanvas);
    const ControlCanvas* getCanvas() const noexcept { return canvas; }

    // The part of the chart (in its own coordinates) that its next paint at this device scale
    // copies from opaque pixels of its own, whatever lies beneath, so the parent need not paint
    // there first. Empty where the chart blends or draws from the canvas.
    juce::Rectangle<int> areaPaintedOpaque (float scale) const;
    void resized() override {}

    // Chart geometry, derived from the current size: the plot sits 36 px in from the left and
    // right, 66 px below the top (header and band boxes) and 18 px above the bottom (labels).
    static constexpr float plotLeft = 36.0f;
    static constexpr float plotTop = 66.0f;
    static constexpr float minHz = 20.0f;
    static constexpr float maxHz = 20000.0f;
    static constexpr float minBandGapHz = 10.0f;
    static constexpr float hoverDistancePx = 8.0f;
    static constexpr float pickDistancePx = 10.0f;

    juce::Rectangle<float> getPlotArea() const noexcept;

    // Logarithmic axis, 20 Hz at the plot's left edge to 20 kHz at its right; frequencies outside
    // that range sit on the edges, and so do positions outside the plot when mapped back.
    float frequencyToX (float hz) const noexcept;
    float xToFrequency (float x) const noexcept;

    // Traces a 1024-bin dB spectrum through the level at every pixel column of area. A column's
    // point is left out where the line between its neighbours kept passes within
    // traceTolerancePx of it (vertically), so runs of columns that lie on one line, as those
    // between two bins do, become one segment; 0 keeps a point for every column.
    juce::Path buildSpectrumPath (const std::vector<float>& spectrum, juce::Rectangle<float> area) const;
    float traceTolerancePx = 0.005f;

    // Where the plot lies on whole device pixels, the live layer (bars, spectra, band markers) is
    // drawn over the static one on the plot's picture in device pixels, as spans straight into
    // its pixels; false draws it with the framework's graphics straight into the window, as at
    // other scales.
    bool liveLayerAsSpans = true;

    // One closed run of the colour overlay: from start (on the input trace) along the chain (the
    // output trace, ending back on the input trace where the run ends) and straight back.
    struct OverlayRun
    {
        juce::Point<float> start;
        std::vector<juce::Point<float>> chain;
    };
    std::vector<OverlayRun> colorOverlayRuns (juce::Rectangle<float> area) const;

    // The filled region where the output reaches the input (within 0.5 dB) above -60 dBFS.
    juce::Path buildColorOverlayPath (juce::Rectangle<float> area) const;

    // "20Hz", "181Hz", "2.5k", "12.5k": the text of the band boxes and the header's band text.
    static juce::String formatChartFrequency (float hz);

    // The band counts as split unless both limits sit at (or within a hair of) the range's ends.
    bool isBandSplit() const noexcept { return isBandSplit (bandLowHz, bandHighHz); }
    static bool isBandSplit (float lowHz, float highHz) noexcept { return lowHz > 22.0f || highHz < 19800.0f; }

    // Everything the live layer (bars, spectra, colour overlay, band shading and handles) reads.
    // The functions that paint it are static and take only this, and the change check on each
    // tick is the fingerprint of all of it: whatever the live layer comes to show repaints it.
    struct LiveInputs
    {
        bool enabled = true;
        int theme = 0; // into ChartStyle::themes
        bool harmonicsActive = true;
        float colorDrive = 0.0f, colorImpact = 0.0f;
        float bandLowHz = 0.0f, bandHighHz = 0.0f;
        juce::Rectangle<float> plot;
        float traceTolerancePx = 0.0f;
        std::array<float, numBands> barLevel {}, barPeak {};
        // The spectra's levels (dB) at each pixel column of the plot; empty without a plot.
        std::vector<float> inputColumns, outputColumns;
    };
    // Fills in what the live layer shows now; kept vectors are reused, so this allocates only
    // when the plot grows.
    void gatherLiveInputs (LiveInputs&) const;

    // The live layer's picture as whole numbers: levels in steps of 1/65536 of the plot's height
    // (finer than any visible change, so a change that shows nothing repaints nothing), the
    // peaks' labels in tenths, everything else exactly. Equal pictures give equal fingerprints.
    static void fingerprint (const LiveInputs&, std::vector<juce::int64>& out);

    std::function<void (float lowHz, float highHz)> onBandLimitsChanged;
    int dragTarget = 0;
    float bandLowHz = 20.0f;
    float bandHighHz = 20000.0f;

    SpectrumFifo* inputFifo = nullptr;
    SpectrumFifo* outputFifo = nullptr;
    SpectrumFifo* colorDeltaFifo = nullptr;

    juce::dsp::FFT fft { fftOrder };
    std::array<float, fftSize> window {};
    std::array<std::array<float, fftSize * 2>, 3> fftData {};

    std::vector<float> smoothInputDb;
    std::vector<float> smoothOutputDb;
    std::vector<float> smoothDeltaDb;

    float barLevel[numBands] {};
    float barPeak[numBands] {};
    int barHoldTicks[numBands] {};

    bool chartEnabled = true;
    float styleValue = 0.0f;
    bool harmonicsActive = true;
    float colorDriveValue = 25.0f;
    float colorImpactValue = 100.0f;

private:
    using Theme = ChartStyle::Theme;

    // Whether band i lies within the band limits (with a 15 % margin) and is drawn bright.
    static bool isBandEmphasised (int band, float lowHz, float highHz) noexcept;
    // frequencyToX for a plot.
    static float xAt (float hz, juce::Rectangle<float> plot) noexcept;

    // The chart's painting in its drawing order, or only its static or live layer (PaintLayers).
    void paintLayers (juce::Graphics&, const Theme&, int layers) const;

    // Spectrum level in dB at a pixel column of a plot n columns wide, interpolated between bins.
    float levelAtColumn (const std::vector<float>& spectrum, int column, int numColumns) const;
    // The levels at every column of a plot n columns wide into out (empty for no columns).
    void columnLevels (const std::vector<float>& spectrum, int numColumns, std::vector<float>& out) const;

    void paintLevelAndFrequencyGrid (juce::Graphics&, const Theme&) const;
    struct BarColumns { float xa, xb, bw; };
    static BarColumns barColumns (int band, juce::Rectangle<float> plot) noexcept;
    void paintBandSlots (juce::Graphics&) const;
    template <typename Canvas> static void paintLive (Canvas&, const LiveInputs&);
    template <typename Canvas> static void paintBars (Canvas&, const LiveInputs&);
    juce::Point<int> positionInWindow() const;
    std::optional<juce::Rectangle<int>> plotOnWholeDevicePixels (float scale) const;
    juce::Rectangle<int> plotInDevicePixels (juce::Rectangle<int> plot, float scale) const;
    // The plot from its picture: the static layer under it (the canvas's pixels when the chart
    // was just drawn from the canvas, else plotGround's copy), the live layer over that, then
    // copied to the window.
    void paintPlotPicture (juce::Graphics&, const Theme&, float scale, juce::Rectangle<int> plot, bool chartOnCanvas);
    void paintAroundPlotPicture (juce::Graphics&, const Theme&, float scale, juce::Rectangle<int> plot);

    template <typename Canvas> static void paintSpectra (Canvas&, const LiveInputs&);
    // The points of a trace through the levels at each column of area, handed to addPoint (x, y)
    // in order, none for a plot narrower than three columns.
    template <typename AddPoint>
    static void traceColumns (const std::vector<float>& levels, juce::Rectangle<float>, float tolerancePx, AddPoint&&);
    static juce::Path pathThrough (const std::vector<float>& levels, juce::Rectangle<float>, float tolerancePx);
    // A spectrum's trace as each canvas draws along it: the path, or its points in the span
    // drawing's pixels, worked out once for the fill and the strokes.
    static juce::Path traceFor (juce::Graphics&, const std::vector<float>& levels, const LiveInputs&);
    static SpanGraphics::Trace traceFor (SpanGraphics&, const std::vector<float>& levels, const LiveInputs&);
    static std::vector<OverlayRun> overlayRuns (const std::vector<float>& input, const std::vector<float>& output,
                                                juce::Rectangle<float> area);
    template <typename Canvas> static void paintBandLimits (Canvas&, const LiveInputs&);
    static juce::Path overlayPath (const std::vector<OverlayRun>&);
    static void fillOverlay (juce::Graphics&, const std::vector<OverlayRun>&);
    static void fillOverlay (SpanGraphics&, const std::vector<OverlayRun>&);
    void paintBandBoxes (juce::Graphics&) const;
    void paintDisabledPanel (juce::Graphics&) const;
    void paintHeader (juce::Graphics&, const Theme&) const;

    void reportBandLimits();

    // Where each pixel column of a plot n columns wide reads the spectrum: the lower bin and the
    // fraction towards the next, for the current width and bin width.
    struct ColumnBins
    {
        int numColumns = -1;
        float binWidthHz = 0.0f;
        std::vector<int> bin;
        std::vector<float> fraction;
    };
    const ColumnBins& columnBins (int numColumns) const;
    mutable ColumnBins columnBinsCache; // cache: each column's bins; stale on a new plot width or bin width (rate)

    LiveInputs liveInputs; // gathered on each tick for the change check and on each paint
    std::vector<juce::int64> plotFingerprint, newPlotFingerprint;

    // Windows, transforms and folds one block (already in buffer) into a smoothed spectrum.
    void analyseBlock (std::array<float, fftSize * 2>& buffer, std::vector<float>& smoothedDb) noexcept;
    void updateHarmonicsBars() noexcept;
    // The bars' working space: the spectra's linear magnitudes and the levels they were computed
    // from (NaN until computed, so that every bin is computed the first time).
    std::array<float, numBins> outputLinear {}, deltaLinear {};
    std::array<float, numBins> outputLinearFrom = nanFilled(), deltaLinearFrom = nanFilled();
    static std::array<float, numBins> nanFilled() noexcept
    {
        std::array<float, numBins> a {};
        a.fill (std::numeric_limits<float>::quiet_NaN());
        return a;
    }

    // What the static layer shows besides the size and scale.
    struct StaticLayerKey
    {
        bool enabled = true;
        juce::uint32 accent = 0; // the theme
        float bandLowHz = 0.0f, bandHighHz = 0.0f;
        bool harmonicsActive = false;
        long long impactPercent = 0;

        bool operator== (const StaticLayerKey& o) const noexcept
        {
            return enabled == o.enabled && accent == o.accent && bandLowHz == o.bandLowHz
                   && bandHighHz == o.bandHighHz && harmonicsActive == o.harmonicsActive
                   && impactPercent == o.impactPercent;
        }
    };

    StaticLayerKey staticLayerKey() const noexcept;

    bool paintCacheEnabled = true;
    // Cache: the static layer as a picture of the chart's own where there is no canvas; painted
    // again on a new size, device scale or key.
    PaintCache<StaticLayerKey> staticLayerCache;
    ControlCanvas* canvas = nullptr;
    // Cache: the chart's static layer painted in place on the window's canvas; painted again on a
    // new canvas (ground or scale), area or key.
    ControlCanvas::Picture canvasPicture;
    StaticLayerKey canvasPictureKey;
    StaticLayerKey keyAtLastWholeRepaint { false, 0, -1.0f, -1.0f, false, -1 };

    // The plot in the window's device pixels (ARGB), the live layer's one picture: a working
    // picture, started afresh from the static layer's pixels every frame, so it keeps nothing.
    juce::Image plotPicture;

    // Cache: where the canvas does not hold the chart, the static layer under the plot as
    // plotPicture last had it painted, and what it showed (none while it is not kept); painted
    // again when what it would show (Shows) changes.
    struct PlotGround
    {
        struct Shows
        {
            StaticLayerKey key;
            float scale = 0.0f;
            juce::Rectangle<int> bounds;
            juce::Point<int> origin;
            juce::Rectangle<int> deviceArea;

            bool operator== (const Shows& o) const noexcept
            {
                return key == o.key && scale == o.scale && bounds == o.bounds && origin == o.origin && deviceArea == o.deviceArea;
            }
        };

        juce::Image image; // the device area's pixels (ARGB)
        int opaqueColumns = 0; // how many of its columns, from the left, are opaque
        std::optional<Shows> shows;
    };
    PlotGround plotGround;
    // What the static layer under the plot shows when painted now at this scale and device area,
    // and whether the one kept is that one.
    PlotGround::Shows plotGroundFor (float scale, juce::Rectangle<int> deviceArea) const;
    bool plotGroundKept (float scale, juce::Rectangle<int> deviceArea) const;
    mutable TraceStroke traceStrokes; // the strokes' working space, kept between frames

    double sampleRateHz = 44100.0;
    float binWidthHz = 44100.0f / (float) fftSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumVisualizer)
};
