/*
 * Draws a compressor's input/output curve on a square-law-free plain dB grid running from -60 to 0
 * on both axes. Setting the parameters clamps and stores them and asks for a repaint when they
 * moved far enough; painting then samples the static curve function once per pixel column and
 * turns each level into a position. The same function places the threshold dot, so dot and line
 * agree. The stored threshold, ratio and knee are the only state, and the readout text is
 * formatted from them too.
 */
#include "CompressionCurveComponent.h"

#include "editor/controls/AppFonts.h"

#include <cmath>

namespace
{
    juce::Font curveFont (bool bold, float size)
    {
        return bold ? AppFonts::bold (size) : AppFonts::regular (size);
    }

    // Value times 10 plus 0.5, truncated: halves go up.
    juce::String oneDecimal (float value)
    {
        // Works in whole tenths and then splits them: 3.96 becomes 40 and prints "4.0", so the
        // carry reaches the integer part. It relies on values not being negative, which the clamps
        // in setCurveParameters ensure for ratio and knee.
        const auto tenths = (int) (value * 10.0f + 0.5f);
        return juce::String (tenths / 10) + "." + juce::String (tenths % 10);
    }
}

CompressionCurveComponent::CompressionCurveComponent()
{
    setInterceptsMouseClicks (false, false);
}

CompressionCurveComponent::~CompressionCurveComponent() = default;

void CompressionCurveComponent::setCurveParameters (float newThresholdDb, float newRatio, float newKneeDb)
{
    // Clamped before the comparison, so a ratio held at 0.5 is compared as 1 and does not cause a
    // repaint on every call.
    const auto r = juce::jmax (newRatio, 1.0f);
    const auto k = juce::jmax (newKneeDb, 0.0f);

    // Compares with the values last stored, not last received, so a slow drift of tiny steps adds
    // up until it crosses a limit. All three are then stored together.
    if (std::abs (thresholdDb - newThresholdDb) > 0.05f
        || std::abs (ratio - r) > 0.02f
        || std::abs (kneeDb - k) > 0.05f)
    {
        thresholdDb = newThresholdDb;
        ratio = r;
        kneeDb = k;
        repaint();
    }
}

// Below the knee the output equals the input, above it each dB over the threshold counts 1/r, and
// a parabola joins the two. With t = -15, r = 4 and k = 3 the knee runs from -16.5 to -13.5; an
// input of -3 gives -15 + 12/4 = -12.
float CompressionCurveComponent::curveOutputDb (float inputDb, float t, float r, float k) noexcept
{
    r = juce::jmax (r, 1.0f);
    k = juce::jmax (k, 0.0f);

    if (k > 0.001f)
    {
        if (inputDb <= t - k * 0.5f)
            return inputDb;
        if (inputDb >= t + k * 0.5f)
            return t + (inputDb - t) / r;

        // d is the distance into the knee, from 0 to k. In the example above, input -15 gives d =
        // 1.5 and output -15.28. At d = 3 the result is -14.625, the same as the straight line
        // gives there, so the curve has no jump.
        const auto d = inputDb - t + k * 0.5f;
        return inputDb - (1.0f - 1.0f / r) * d * d / (2.0f * k);
    }

    return inputDb <= t ? inputDb : t + (inputDb - t) / r;
}

juce::String CompressionCurveComponent::getReadoutText() const
{
    return oneDecimal (ratio) + ":1 | " + oneDecimal (kneeDb) + " dB";
}

void CompressionCurveComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The plot leaves 22 px on the left and 10 on the right, 17 above and 14 below, for the title
    // and axis labels. These sums must match x0 and y0.
    const auto pw = w - 32.0f;
    const auto ph = h - 31.0f;

    // The plot tests are the stricter ones: drawing needs more than 42 px of width and 41 of
    // height. They also keep n below at 10 or more, so the division by it is sound.
    if (w < 40.0f || h < 30.0f || pw <= 10.0f || ph <= 10.0f)
        return;

    constexpr float x0 = 22.0f, y0 = 17.0f;
    const auto xr = x0 + pw;
    const auto yb = y0 + ph;
    const auto t = thresholdDb;
    const auto k = kneeDb;

    // Maps -60 dB to 0, -15 dB to 0.75 and 0 dB to 1, and clamps levels outside so nothing is
    // drawn beyond the plot.
    auto levelToUnit = [] (float db) { return juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f); };

    g.setColour (juce::Colour (0x17ffffff));
    g.drawRoundedRectangle (x0, y0, pw, ph, 3.0f, 1.0f);

    // Lines at thirds of the plot mark -40 and -20 dB on both axes.
    g.setColour (juce::Colour (0x0dffffff));
    g.drawHorizontalLine ((int) (yb - ph / 3.0f), x0, xr);
    g.drawVerticalLine ((int) (x0 + pw / 3.0f), y0, yb);
    g.drawHorizontalLine ((int) (yb - 2.0f * ph / 3.0f), x0, xr);
    g.drawVerticalLine ((int) (x0 + 2.0f * pw / 3.0f), y0, yb);

    {
        juce::Path unity;
        unity.startNewSubPath (x0, yb);
        unity.lineTo (xr, y0);

        const float dashes[] { 3.0f, 3.0f };
        juce::Path dashed;
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, unity, dashes, 2);
        g.setColour (juce::Colour (0x29ffffff));
        g.fillPath (dashed);
    }

    // Shades the knee's input range. A knee of 0.2 dB or less would be too thin a strip to show.
    if (k > 0.2f)
    {
        const auto u1 = levelToUnit (t - k * 0.5f);
        const auto u2 = levelToUnit (t + k * 0.5f);
        g.setColour (juce::Colour (0x12df80ff));
        g.fillRect (juce::Rectangle<float> (x0 + u1 * pw, y0, (u2 - u1) * pw, ph));
    }

    juce::Path curve;
    const auto n = (int) pw;
    // The loop includes n, so the last point lies exactly at 0 dB and the right edge, even when pw
    // is not a whole number.
    for (int i = 0; i <= n; ++i)
    {
        const auto u = (float) i / (float) n;
        const auto out = curveOutputDb (-60.0f + 60.0f * u, t, ratio, k);
        const juce::Point<float> p { x0 + u * pw, yb - levelToUnit (out) * ph };

        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }

    // The same path is stroked twice, a wide translucent line first as a glow beneath the solid
    // one.
    g.setColour (juce::Colour (0x38ffffff));
    g.strokePath (curve, juce::PathStrokeType (4.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colours::white);
    g.strokePath (curve, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // With a soft knee the dot sits slightly below the unity line, because the curve already
    // compresses at the threshold.
    const juce::Point<float> dot { x0 + levelToUnit (t) * pw,
                                   yb - levelToUnit (curveOutputDb (t, t, ratio, k)) * ph };
    g.setColour (juce::Colour (0x80df80ff));
    g.fillEllipse (dot.x - 3.5f, dot.y - 3.5f, 7.0f, 7.0f);
    g.setColour (juce::Colours::white);
    g.fillEllipse (dot.x - 1.75f, dot.y - 1.75f, 3.5f, 3.5f);

    g.setFont (curveFont (true, 9.0f));
    g.setColour (juce::Colour (0xe6c4b5fd));
    g.drawText ("TRANSFER CURVE", juce::Rectangle<float> (x0, 0.0f, 110.0f, 15.0f), juce::Justification::left, true);

    g.setFont (curveFont (false, 8.5f));
    g.setColour (juce::Colour (0xb2ffffff));
    g.drawText (getReadoutText(), juce::Rectangle<float> ((float) (int) (xr - 110.0f), 0.0f, 110.0f, 15.0f),
                juce::Justification::right, true);

    g.setFont (curveFont (false, 7.5f));
    g.setColour (juce::Colour (0x59ffffff));
    g.drawText ("-60", juce::Rectangle<float> (2.0f, (float) (int) (yb - 7.0f), 18.0f, 10.0f), juce::Justification::right, true);
    g.drawText ("0", juce::Rectangle<float> (8.0f, 14.0f, 12.0f, 10.0f), juce::Justification::right, true);
    g.drawText ("-60", juce::Rectangle<float> (x0, (float) (int) (yb + 1.0f), 22.0f, 10.0f), juce::Justification::left, true);
    g.drawText ("0 dB", juce::Rectangle<float> ((float) (int) (xr - 24.0f), (float) (int) (yb + 1.0f), 24.0f, 10.0f),
                juce::Justification::right, true);
}
