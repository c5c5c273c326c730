/*
 * Tests a two-segment toggle switch by calling its mouse, key, paint and animation handlers
 * directly, without a window or timer. A fixture holds a switch of fixed size and counts onClick
 * calls, which state changes made with dontSendNotification do not trigger. The thumb is followed
 * through thumbX: -1 means not yet placed, the first paint or animation step puts it on the
 * selected segment, and later steps cover 35 % of the remaining way until it snaps.
 */
#include <gtest/gtest.h>

#include "MouseEvents.h"
#include "RepaintProbe.h"
#include "editor/controls/SegmentedSliderSwitch.h"

namespace
{
// The switch as the editor places it: 134 x 20.
struct SwitchFixture : ::testing::Test
{
    SwitchFixture()
    {
        sw.setBounds (0, 0, 134, 20);
        sw.onClick = [this] { ++clicks; };
    }

    void press (float x) { sw.mouseDown (mouseEventAt (sw, x, 10.0f)); }
    void drag (float x) { sw.mouseDrag (mouseEventAt (sw, x, 10.0f, {}, true)); }

    SegmentedSliderSwitch sw { "HYBRID", "SNAP" };
    int clicks = 0;
};

void paintOnce (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
}
} // namespace

TEST_F (SwitchFixture, StartsAsHybridWithAnUnplacedThumbAndIgnoresTheStockClickToggle)
{
    EXPECT_EQ (sw.getName(), "SegmentedSliderSwitch");
    EXPECT_FALSE (sw.getToggleState());
    EXPECT_FALSE (sw.getClickingTogglesState());
    EXPECT_EQ (sw.thumbX, -1.0f);
}

TEST_F (SwitchFixture, ClickSelectsTheHalfUnderTheMouseAndTheMiddleCountsAsSnap)
{
    struct Case
    {
        float x;
        bool snap;
    };
    // The middle of 134 is 67, and that position already belongs to the right half.
    const Case cases[] = { { 0.0f, false }, { 66.9f, false }, { 67.0f, true }, { 133.0f, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        // Starting from the opposite state makes every press a real change, so one click is due
        // each time.
        sw.setToggleState (! c.snap, juce::dontSendNotification);
        clicks = 0;
        press (c.x);
        EXPECT_EQ (sw.getToggleState(), c.snap);
        EXPECT_EQ (clicks, 1) << "the click callback runs at once, so the parameter follows";
    }
}

TEST_F (SwitchFixture, ClickOnTheSelectedHalfSendsNothing)
{
    int stateChanges = 0;
    struct Listener : juce::Button::Listener
    {
        explicit Listener (int& n) : count (n) {}
        void buttonClicked (juce::Button*) override { ++count; }
        int& count;
    } listener (stateChanges);
    // The switch outlives this local listener, so it has to be removed before the test returns.
    sw.addListener (&listener);

    press (10.0f);
    sw.setToggleState (true, juce::dontSendNotification);
    press (120.0f);

    EXPECT_EQ (clicks, 0);
    EXPECT_EQ (stateChanges, 0);
    EXPECT_TRUE (sw.getToggleState());
    sw.removeListener (&listener);
}

TEST_F (SwitchFixture, DraggingAcrossTheMiddleSwitchesBackAndForth)
{
    // The press lands on the half already selected and sends nothing. The three clicks come from
    // 80, 30 and 67, while 90 stays on the same side.
    press (20.0f);
    drag (80.0f);
    EXPECT_TRUE (sw.getToggleState());
    drag (90.0f);
    drag (30.0f);
    EXPECT_FALSE (sw.getToggleState());
    drag (67.0f);
    EXPECT_TRUE (sw.getToggleState());
    EXPECT_EQ (clicks, 3);
}

TEST_F (SwitchFixture, SpaceAndReturnFlipOtherKeysPassOn)
{
    EXPECT_TRUE (sw.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (sw.getToggleState());
    EXPECT_TRUE (sw.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (sw.getToggleState());
    EXPECT_EQ (clicks, 2);

    for (const auto key : { juce::KeyPress ('a'), juce::KeyPress (juce::KeyPress::tabKey),
                            juce::KeyPress (juce::KeyPress::leftKey), juce::KeyPress (juce::KeyPress::escapeKey) })
    {
        EXPECT_FALSE (sw.keyPressed (key)) << key.getTextDescription();
    }
    EXPECT_FALSE (sw.getToggleState());
    EXPECT_EQ (clicks, 2);
}

TEST_F (SwitchFixture, FirstPaintInSnapDrawsTheThumbOverTheRightSegmentAtOnce)
{
    sw.setToggleState (true, juce::dontSendNotification);
    paintOnce (sw);
    EXPECT_FLOAT_EQ (sw.thumbX, 67.0f);
}

TEST_F (SwitchFixture, ThumbGlidesToSnapInTwelveStepsAndSnapsOnTheThirteenth)
{
    // The first step places the thumb without a glide, which gives the path below a known start.
    sw.advanceAnimation();
    ASSERT_FLOAT_EQ (sw.thumbX, 3.0f);

    RepaintProbe probe (sw);
    sw.setToggleState (true, juce::dontSendNotification);
    // Drops the repaints asked for by the state change, so the first tick is counted alone.
    probe.takeCount();

    std::vector<float> path;
    for (int tick = 1; tick <= 13; ++tick)
    {
        sw.advanceAnimation();
        path.push_back (sw.thumbX);
        EXPECT_EQ (probe.takeCount(), 1) << "tick " << tick;
    }

    // Each step is 0.35 * 67 + 0.65 * x, so 3 becomes 25.4 and then 39.96. The gap of 64 shrinks
    // to 64 * 0.65^12 = 0.364 after twelve steps; the thirteenth would leave 0.237, and there the
    // thumb jumps to exactly 67.
    EXPECT_NEAR (path[0], 25.4f, 1.0e-3f);
    EXPECT_NEAR (path[1], 39.96f, 1.0e-3f);
    EXPECT_NEAR (path[2], 49.424f, 1.0e-3f);
    EXPECT_NEAR (path[11], 66.636f, 1.0e-3f);
    EXPECT_EQ (path[12], 67.0f);

    sw.advanceAnimation();
    EXPECT_EQ (sw.thumbX, 67.0f);
    EXPECT_EQ (probe.takeCount(), 0) << "a switch at rest causes no repaint";
}

TEST_F (SwitchFixture, ResizeMovesTheTargetAndTheThumbGlidesThere)
{
    sw.setToggleState (true, juce::dontSendNotification);
    sw.advanceAnimation();
    ASSERT_FLOAT_EQ (sw.thumbX, 67.0f);

    sw.setSize (200, 20); // W = 198, SNAP target 3 + 97
    sw.advanceAnimation();
    EXPECT_NEAR (sw.thumbX, 0.35f * 100.0f + 0.65f * 67.0f, 1.0e-4f);

    for (int i = 0; i < 30; ++i)
        sw.advanceAnimation();
    EXPECT_EQ (sw.thumbX, 100.0f);
}

TEST (SegmentedSliderSwitch, TooSmallToDrawDoesNotAnimate)
{
    // A width of 2 leaves W = 0, by the same two pixels that make 200 into 198, so there is no
    // room for a thumb and it stays unplaced.
    for (const auto size : { juce::Point<int> (2, 20), juce::Point<int> (134, 2), juce::Point<int> (0, 0) })
    {
        SegmentedSliderSwitch sw ("HYBRID", "SNAP");
        sw.setSize (size.x, size.y);
        sw.advanceAnimation();
        EXPECT_EQ (sw.thumbX, -1.0f);
    }
}
