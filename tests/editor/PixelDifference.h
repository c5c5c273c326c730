#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// How far two pictures of the same size lie apart, pixel by pixel, in the channel that differs
// most (alpha included): the largest difference in levels and the shares of the pixels that
// differ at all, by more than 2 levels and by more than 32. Shares are of `pixels` where given
// (the area a drawing was confined to), else of the whole picture.
struct PixelDifference
{
    int worst = 0;
    double share = 0.0, beyond2 = 0.0, beyond32 = 0.0;

    static PixelDifference between (const juce::Image& a, const juce::Image& b, double pixels = 0.0)
    {
        const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
        PixelDifference d;
        int differing = 0, beyond = 0, far = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = pa.getPixelColour (x, y), q = pb.getPixelColour (x, y);
                const auto most = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                              std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
                d.worst = juce::jmax (d.worst, most);
                differing += most > 0 ? 1 : 0;
                beyond += most > 2 ? 1 : 0;
                far += most > 32 ? 1 : 0;
            }
        const auto count = pixels > 0.0 ? pixels : (double) (a.getWidth() * a.getHeight());
        d.share = differing / count;
        d.beyond2 = beyond / count;
        d.beyond32 = far / count;
        return d;
    }
};
