// The chart's band-limit handles: hovering, picking, dragging and double-click resets.
#include <gtest/gtest.h>

#include "MouseEvents.h"
#include "RepaintProbe.h"
#include "editor/controls/chart/SpectrumVisualizer.h"
#include "processor/SpectrumFifo.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // One call of the band callback. Both limits arrive together, even when a gesture moved only
    // one of them.
    struct Report { float lowHz, highHz; };

    // The editor's chart, 1020 x 240, with its band callback recorded.
    struct Chart
    {
        // The callback captures this, so a Chart has to stay at one address while its visualizer
        // can still report.
        Chart()
        {
            chart.setBounds (0, 0, 1020, 240);
            chart.onBandLimitsChanged = [this] (float low, float high) { reports.push_back ({ low, high }); };
        }

        // Writes the limits straight into the chart, past the range and spacing rules that a drag
        // applies, and adds nothing to reports. A test can therefore set its start values first
        // and count reports from zero.
        void setLimits (float lowHz, float highHz)
        {
            chart.bandLowHz = lowHz;
            chart.bandHighHz = highHz;
        }

        // Worked out afresh from the current limit on each call, so after a drag these give the
        // marker's new position, not the one it was pressed at.
        float xLow() const { return chart.frequencyToX (chart.bandLowHz); }
        float xHigh() const { return chart.frequencyToX (chart.bandHighHz); }

        void press (float x, float y = 150.0f) { chart.mouseDown (mouseEventAt (chart, x, y)); }
        void drag (float x, float y = 150.0f) { chart.mouseDrag (mouseEventAt (chart, x, y, juce::ModifierKeys::leftButtonModifier, true)); }
        void release (float x, float y = 150.0f) { chart.mouseUp (mouseEventAt (chart, x, y)); }
        void hover (float x, float y = 150.0f) { chart.mouseMove (mouseEventAt (chart, x, y)); }
        void doubleClick (float x, float y = 150.0f) { chart.mouseDoubleClick (mouseEventAt (chart, x, y)); }

        bool showsResizeCursor() { return chart.getMouseCursor() == juce::MouseCursor::LeftRightResizeCursor; }

        // The chart is handed pointers to these three queues, so they are declared before it: they
        // are built first and destroyed after it.
        SpectrumFifo input, output, delta;
        SpectrumVisualizer chart { &input, &output, &delta };
        std::vector<Report> reports;
    };

    // A pointer position exactly `distance` px from a marker, or the nearest float inside it, so the
    // "within" limits are tested at their edge rather than near it.
    float atDistance (float markerX, float distance)
    {
        // Float addition rounds, so the sum can land slightly farther out than asked, and a case
        // meant to sit on the limit would fall outside it. The loop steps one float at a time back
        // towards the marker; a distance of 0 returns markerX at once. Absolute values make it
        // work on both sides.
        auto x = markerX + distance;
        while (std::abs (x - markerX) > std::abs (distance))
            x = std::nextafter (x, markerX);
        return x;
    }

    // Low and high markers about 6 px apart with a pointer position exactly between them.
    float placeMarkersAroundEqualDistance (Chart& c, float lowX, float highX)
    {
        // Leaves the limits set in c for the caller. Converting pixels to hertz and back rounds,
        // so markers asked for at 100 and 106 need not have a float exactly 3 px from both.
        c.setLimits (c.chart.xToFrequency (lowX), c.chart.xToFrequency (highX));
        for (int attempt = 0; attempt < 10000; ++attempt)
        {
            const auto xL = c.xLow(), xH = c.xHigh();
            const auto middle = xL + (xH - xL) / 2.0f;
            // An exact comparison on purpose: a tie test needs distances that are equal to the
            // last bit, since the smallest difference would make one marker the nearer.
            if (middle - xL == xH - middle)
                return middle;
            // Raises the high limit by the smallest possible step and tries again, which shifts
            // the high marker by tiny amounts until the rounding comes out even.
            c.chart.bandHighHz = std::nextafter (c.chart.bandHighHz, 1.0e6f);
        }
        // This marks the test as failed but does not stop it, so the caller carries on with
        // position 0.
        ADD_FAILURE() << "no exactly centred pointer position found";
        return 0.0f;
    }
}

// --- Hover ----------------------------------------------------------------------------------------

TEST (ChartHandles, HoveringNearAMarkerShowsTheResizeCursor)
{
    // Markers are numbered as in dragTarget: 1 is the low one, 2 the high one. The cases put the
    // edge of the cursor zone between 8 px, still inside, and 9 px, outside.
    struct Case { int marker; float offset; bool resize; };
    const Case cases[] {
        { 1, 0.0f, true }, { 1, 8.0f, true }, { 1, -8.0f, true }, { 1, 9.0f, false }, { 1, -9.0f, false },
        { 2, 0.0f, true }, { 2, 8.0f, true }, { 2, -8.0f, true }, { 2, 9.0f, false },
    };

    Chart c;
    c.setLimits (120.0f, 6000.0f);
    for (const auto& k : cases)
    {
        c.hover (atDistance (k.marker == 1 ? c.xLow() : c.xHigh(), k.offset), 10.0f);
        EXPECT_EQ (c.showsResizeCursor(), k.resize) << "marker " << k.marker << ", offset " << k.offset;
    }
}

TEST (ChartHandles, ASwitchedOffChartKeepsTheNormalCursor)
{
    Chart c;
    c.setLimits (120.0f, 6000.0f);
    c.hover (c.xLow());
    // Shows that the resize cursor was really on, so the later check proves it was taken away and
    // not merely never set.
    ASSERT_TRUE (c.showsResizeCursor());

    c.chart.setChartEnabled (false);
    c.hover (c.xLow());
    EXPECT_FALSE (c.showsResizeCursor());
    EXPECT_TRUE (c.chart.getMouseCursor() == juce::MouseCursor::NormalCursor);
}

// --- Picking --------------------------------------------------------------------------------------

TEST (ChartHandles, APressPicksTheMarkerWithinTenPixels)
{
    // A picked value of 0 means that the press took no handle.
    struct Case { int marker; float offset; int picked; };
    const Case cases[] {
        { 1, 0.0f, 1 }, { 1, 10.0f, 1 }, { 1, -10.0f, 1 }, { 1, 10.5f, 0 }, { 1, -10.5f, 0 },
        { 1, 9.0f, 1 },   // no resize cursor at 9 px, but the press still takes the handle
        { 2, 0.0f, 2 }, { 2, 10.0f, 2 }, { 2, -10.0f, 2 }, { 2, 10.5f, 0 },
    };

    Chart c;
    c.setLimits (120.0f, 6000.0f);   // markers some 540 px apart
    for (const auto& k : cases)
    {
        c.press (atDistance (k.marker == 1 ? c.xLow() : c.xHigh(), k.offset));
        EXPECT_EQ (c.chart.dragTarget, k.picked) << "marker " << k.marker << ", offset " << k.offset;
        // Lets go of the pick so that the next case starts without one; where the button goes up
        // does not matter.
        c.release (0.0f);
    }
}

TEST (ChartHandles, OnlyTheHorizontalDistanceCounts)
{
    Chart c;
    c.setLimits (120.0f, 6000.0f);
    // The last two heights are the bottom row of the 240 px chart and a point above its top edge.
    for (auto y : { 2.0f, 30.0f, 120.0f, 239.0f, -20.0f })
    {
        c.press (c.xHigh(), y);
        EXPECT_EQ (c.chart.dragTarget, 2) << "y " << y;
        c.release (c.xHigh(), y);
    }
}

TEST (ChartHandles, WhenBothMarkersAreInReachTheNearerIsPickedAndTiesGoToTheLowOne)
{
    Chart c;
    const auto middle = placeMarkersAroundEqualDistance (c, 100.0f, 106.0f);

    // At 6 px apart both markers are within the ten pixel reach of these presses. The first is 3
    // px from each, the second about 2 px from the low one and 4 from the high one, the third the
    // reverse. There is no release in between, so each press has to pick anew.
    c.press (middle);
    EXPECT_EQ (c.chart.dragTarget, 1) << "equal distances";
    c.press (c.xLow() + 2.0f);
    EXPECT_EQ (c.chart.dragTarget, 1);
    c.press (c.xHigh() - 2.0f);
    EXPECT_EQ (c.chart.dragTarget, 2);
}

TEST (ChartHandles, APressChangesNothingByItself)
{
    Chart c;
    c.setLimits (120.0f, 6000.0f);
    // Created after the limits are set, so that only repaints caused by the press are counted.
    RepaintProbe repaints (c.chart);

    // Pressed 5 px off the line: the limit must not jump to the pointer before a drag arrives.
    c.press (c.xLow() + 5.0f);
    EXPECT_EQ (c.chart.dragTarget, 1);
    EXPECT_FLOAT_EQ (c.chart.bandLowHz, 120.0f);
    EXPECT_TRUE (c.reports.empty());
    EXPECT_EQ (repaints.takeCount(), 0);
}

// --- Dragging -------------------------------------------------------------------------------------

TEST (ChartHandles, DraggingMovesTheLimitToThePointersFrequency)
{
    Chart c;
    c.setLimits (120.0f, 6000.0f);
    RepaintProbe repaints (c.chart);

    c.press (c.xLow());
    c.drag (c.chart.frequencyToX (250.0f));
    EXPECT_NEAR (c.chart.bandLowHz, 250.0f, 0.05f);
    EXPECT_FLOAT_EQ (c.chart.bandHighHz, 6000.0f) << "the other limit stays";
    c.release (c.chart.frequencyToX (250.0f));

    c.press (c.xHigh());
    c.drag (c.chart.frequencyToX (2000.0f));
    // The tolerance grows with the frequency, since a rounding error in pixels is worth more hertz
    // higher up the scale.
    EXPECT_NEAR (c.chart.bandHighHz, 2000.0f, 0.5f);
    EXPECT_NEAR (c.chart.bandLowHz, 250.0f, 0.05f);

    // Two drags give two reports and two repaints; the presses and the release add none. The first
    // report can still be compared with the current low limit because the second drag left that
    // limit alone.
    ASSERT_EQ (c.reports.size(), 2u);
    EXPECT_FLOAT_EQ (c.reports[0].lowHz, c.chart.bandLowHz);
    EXPECT_FLOAT_EQ (c.reports[0].highHz, 6000.0f);
    EXPECT_FLOAT_EQ (c.reports[1].lowHz, c.chart.bandLowHz);
    EXPECT_FLOAT_EQ (c.reports[1].highHz, c.chart.bandHighHz);
    EXPECT_EQ (repaints.takeCount(), 2);
}

TEST (ChartHandles, DraggedLimitsStayInRangeAndTenHertzApart)
{
    // The dragged limit gives way and the other stays put. With limits of 120 and 6000 Hz, the
    // high one pulled to x 50 stops at 120 + 10 = 130, and the low one pulled to x 950 stops at
    // 6000 - 10 = 5990. Outside the plot the ends are 20 and 20000 Hz.
    struct Case { const char* what; float low, high; int handle; float dragX; float expectLow, expectHigh; };
    // Stands for the low line's position, which is known only once a chart has its limits. NaN
    // cannot clash with a real pointer position, but it never equals itself, so it has to be
    // tested with isnan.
    constexpr float atLowLine = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] {
        { "high dragged left of the low line", 120.0f, 6000.0f, 2, 50.0f, 120.0f, 130.0f },
        { "low dragged past the high line", 120.0f, 6000.0f, 1, 950.0f, 5990.0f, 6000.0f },
        { "low dragged left of the plot", 120.0f, 6000.0f, 1, -30.0f, 20.0f, 6000.0f },
        { "high dragged right of the plot", 120.0f, 6000.0f, 2, 1015.0f, 120.0f, 20000.0f },
        { "low dragged onto the plot's left edge", 120.0f, 6000.0f, 1, 36.0f, 20.0f, 6000.0f },
        { "high dragged onto the low limit", 500.0f, 6000.0f, 2, atLowLine, 500.0f, 510.0f },
    };

    for (const auto& k : cases)
    {
        Chart c;
        c.setLimits (k.low, k.high);
        c.press (k.handle == 1 ? c.xLow() : c.xHigh());
        // Without the right handle in hand the drag would test nothing, so the test stops here.
        ASSERT_EQ (c.chart.dragTarget, k.handle) << k.what;

        c.drag (std::isnan (k.dragX) ? c.xLow() : k.dragX);
        // The tolerance is relative: about 0.06 Hz at 5990 but only 0.0002 Hz at 20.
        EXPECT_NEAR (c.chart.bandLowHz, k.expectLow, k.expectLow * 1.0e-5f) << k.what;
        EXPECT_NEAR (c.chart.bandHighHz, k.expectHigh, k.expectHigh * 1.0e-5f) << k.what;
        ASSERT_EQ (c.reports.size(), 1u) << k.what;
        EXPECT_FLOAT_EQ (c.reports[0].lowHz, c.chart.bandLowHz) << k.what;
        EXPECT_FLOAT_EQ (c.reports[0].highHz, c.chart.bandHighHz) << k.what;
    }
}

TEST (ChartHandles, EveryDragEventIsReportedEvenWithoutMovement)
{
    Chart c;
    c.setLimits (120.0f, 6000.0f);
    RepaintProbe repaints (c.chart);

    c.press (c.xLow());
    // Read once, so that the three drags use the same position even if the limit shifts slightly
    // in the conversion from hertz to pixels and back. That rounding is also why the check below
    // allows 0.01 Hz.
    const auto x = c.xLow();
    for (int i = 0; i < 3; ++i)
        c.drag (x);

    EXPECT_EQ (c.reports.size(), 3u);
    EXPECT_EQ (repaints.takeCount(), 3);
    for (const auto& r : c.reports)
        EXPECT_NEAR (r.lowHz, 120.0f, 0.01f);
}

TEST (ChartHandles, DragsAfterReleaseOrAwayFromTheMarkersDoNothing)
{
    Chart c;
    c.setLimits (120.0f, 6000.0f);

    c.press (c.xLow());
    c.release (c.xLow());
    EXPECT_EQ (c.chart.dragTarget, 0);
    // The pointer moves well away from the low marker, so a pick left over from before the release
    // would show up as a changed limit and a report.
    c.drag (600.0f);

    c.press (600.0f);   // far from both markers
    EXPECT_EQ (c.chart.dragTarget, 0);
    c.drag (650.0f);

    EXPECT_FLOAT_EQ (c.chart.bandLowHz, 120.0f);
    EXPECT_FLOAT_EQ (c.chart.bandHighHz, 6000.0f);
    EXPECT_TRUE (c.reports.empty());
}

TEST (ChartHandles, ADragWorksWithoutAListener)
{
    Chart c;
    // Calling an empty std::function throws, so the drag and the double-click must each get by
    // without calling it.
    c.chart.onBandLimitsChanged = nullptr;
    c.setLimits (120.0f, 6000.0f);
    c.press (c.xLow());
    c.drag (c.chart.frequencyToX (300.0f));
    // Position 0 is nearer the low marker, so the 20 Hz expected below can only come from this
    // reset and not from the drag to 300 Hz.
    c.doubleClick (0.0f);
    EXPECT_FLOAT_EQ (c.chart.bandLowHz, 20.0f);
}

TEST (ChartHandles, APlotWithoutWidthIgnoresDrags)
{
    Chart c;
    // The plot starts at x 36, and at a width of 72 the side margins use up the whole chart, so a
    // pointer position has no frequency to stand for.
    c.chart.setSize (72, 240);
    c.setLimits (120.0f, 6000.0f);
    c.press (36.0f);
    c.drag (40.0f);
    EXPECT_FLOAT_EQ (c.chart.bandLowHz, 120.0f);
    EXPECT_FLOAT_EQ (c.chart.bandHighHz, 6000.0f);
    EXPECT_TRUE (c.reports.empty());
}

// --- Double-click ---------------------------------------------------------------------------------

TEST (ChartHandles, ADoubleClickResetsTheNearerLimitToItsEndOfTheRange)
{
    // An x of -1 or -2 stands for the low or high line, whose position is looked up once the
    // limits are set. The other positions show that a double-click, unlike a press, has no maximum
    // distance.
    struct Case { const char* what; float x; float expectLow, expectHigh; };
    const Case cases[] {
        { "on the low line", -1.0f, 20.0f, 6000.0f },
        { "far left, beyond any pick distance", 0.0f, 20.0f, 6000.0f },
        { "on the high line", -2.0f, 120.0f, 20000.0f },
        { "far right", 1019.0f, 120.0f, 20000.0f },
    };

    for (const auto& k : cases)
    {
        Chart c;
        c.setLimits (120.0f, 6000.0f);
        RepaintProbe repaints (c.chart);
        c.doubleClick (k.x == -1.0f ? c.xLow() : k.x == -2.0f ? c.xHigh() : k.x);

        EXPECT_FLOAT_EQ (c.chart.bandLowHz, k.expectLow) << k.what;
        EXPECT_FLOAT_EQ (c.chart.bandHighHz, k.expectHigh) << k.what;
        ASSERT_EQ (c.reports.size(), 1u) << k.what;
        EXPECT_FLOAT_EQ (c.reports[0].lowHz, k.expectLow) << k.what;
        EXPECT_FLOAT_EQ (c.reports[0].highHz, k.expectHigh) << k.what;
        EXPECT_EQ (repaints.takeCount(), 1) << k.what;
    }
}

TEST (ChartHandles, ADoubleClickExactlyBetweenTheMarkersResetsTheHighLimit)
{
    Chart c;
    const auto middle = placeMarkersAroundEqualDistance (c, 100.0f, 106.0f);
    // Kept because this limit came from a pixel position and is not a round number that could be
    // written into the check.
    const auto low = c.chart.bandLowHz;

    // The tie goes the other way from a press, which takes the low marker at this same spot.
    c.doubleClick (middle);
    EXPECT_FLOAT_EQ (c.chart.bandHighHz, 20000.0f);
    EXPECT_FLOAT_EQ (c.chart.bandLowHz, low);
}

// --- Switched off ---------------------------------------------------------------------------------

TEST (ChartHandles, ASwitchedOffChartIgnoresPressesDragsAndDoubleClicks)
{
    Chart c;
    c.setLimits (120.0f, 6000.0f);
    c.chart.setChartEnabled (false);
    // Created after the switch-off, so a repaint caused by the switch itself is not counted.
    RepaintProbe repaints (c.chart);

    c.press (c.xLow());
    EXPECT_EQ (c.chart.dragTarget, 0);
    c.drag (500.0f);
    c.doubleClick (c.xLow());
    c.doubleClick (c.xHigh());

    EXPECT_FLOAT_EQ (c.chart.bandLowHz, 120.0f);
    EXPECT_FLOAT_EQ (c.chart.bandHighHz, 6000.0f);
    EXPECT_TRUE (c.reports.empty());
    EXPECT_EQ (repaints.takeCount(), 0);
}

TEST (ChartHandles, SwitchingOffMidDragStopsTheDragUntilRelease)
{
    Chart c;
    c.setLimits (120.0f, 6000.0f);
    c.press (c.xLow());
    c.drag (c.chart.frequencyToX (200.0f));
    // Makes sure that the drag was live before the switch, so that the unchanged count below means
    // the second drag was ignored.
    ASSERT_EQ (c.reports.size(), 1u);

    c.chart.setChartEnabled (false);
    c.drag (c.chart.frequencyToX (400.0f));
    EXPECT_NEAR (c.chart.bandLowHz, 200.0f, 0.05f);
    EXPECT_EQ (c.reports.size(), 1u);
    EXPECT_EQ (c.chart.dragTarget, 1) << "the pick is kept until the button goes up";

    // The release has to be handled even while the chart is off, or the pick would outlive the
    // gesture.
    c.release (0.0f);
    EXPECT_EQ (c.chart.dragTarget, 0);
}
