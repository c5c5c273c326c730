// Paints the editor's components headlessly and writes one PNG per table entry:
//   QuorvaneSnapshots <output folder> [name filter]
#include "Snapshots.h"
#include "helpers/TempHome.h"

#include <iostream>

namespace snapshots
{
juce::Image paint (juce::Component& component)
{
    // An image needs at least one pixel each way, so a component without a size still yields a
    // valid 1 x 1 picture.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth() * scale),
                       juce::jmax (1, component.getHeight() * scale), true);
    juce::Graphics g (image);
    g.fillAll (background);
    // Set after the fill, which covers the whole image. Shapes and text are then drawn at the
    // larger size instead of being enlarged from a small bitmap.
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    component.paintEntireComponent (g, true);
    return image;
}

juce::Image sheet (const std::vector<std::pair<juce::String, juce::Image>>& cells, int columns)
{
    constexpr int pad = 12, captionHeight = 22;
    int cellW = 1, cellH = 1;
    // Each cell takes the largest width and height found, so the columns line up.
    for (const auto& [caption, image] : cells)
    {
        cellW = juce::jmax (cellW, image.getWidth());
        cellH = juce::jmax (cellH, image.getHeight());
    }

    const auto count = (int) cells.size();
    // Rounds up: 5 cells in 3 columns give (5 + 3 - 1) / 3 = 2 rows. columns must be above zero.
    const auto rows = (count + columns - 1) / columns;
    const auto cols = juce::jmin (columns, count);
    // Three 100 x 50 cells in two columns make 12 + 2 * 112 = 236 wide and 12 + 2 * 84 = 180 high.
    // An empty list leaves a 12 x 12 image.
    juce::Image out (juce::Image::ARGB, pad + cols * (cellW + pad), pad + rows * (cellH + captionHeight + pad), true);
    juce::Graphics g (out);
    g.fillAll (background.darker (0.4f));
    g.setFont (juce::Font (13.0f));

    for (int i = 0; i < count; ++i)
    {
        const auto x = pad + (i % columns) * (cellW + pad);
        const auto y = pad + (i / columns) * (cellH + captionHeight + pad);
        g.setColour (juce::Colour (0xff9aa6b8));
        g.drawText (cells[(size_t) i].first, x, y, cellW, captionHeight - 4, juce::Justification::centredLeft, true);
        g.setColour (background);
        g.fillRect (x, y + captionHeight, cellW, cellH);
        g.drawImageAt (cells[(size_t) i].second, x, y + captionHeight);
    }
    return out;
}
} // namespace snapshots

int main (int argc, char** argv)
{
    // Declared before the JUCE initialiser, so it is destroyed after JUCE has shut down.
    TempHome home; // JUCE must not touch the real user folders
    juce::ScopedJuceInitialiser_GUI juce;

    const juce::File outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "snapshots");
    const juce::String filter = argc > 2 ? argv[2] : "";

    SnapshotTable all;
    for (const auto& table : { controlSnapshots(), curveSnapshots(), editorPaintingSnapshots(), chartSnapshots(), editorSnapshots() })
        all.insert (all.end(), table.begin(), table.end());

    if (! outputFolder.createDirectory())
    {
        std::cerr << "cannot create " << outputFolder.getFullPathName() << "\n";
        return 1;
    }

    int failures = 0;
    for (const auto& snapshot : all)
    {
        if (filter.isNotEmpty() && ! snapshot.name.contains (filter))
            continue;

        const auto image = snapshot.render();
        const auto file = outputFolder.getChildFile (snapshot.name + ".png");
        // A FileOutputStream appends to an existing file, so an old PNG would stay in front of the
        // new one.
        file.deleteFile();

        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        const auto written = image.isValid() && stream.openedOk() && png.writeImageToStream (image, stream);
        std::cout << (written ? "wrote " : "FAILED ") << file.getFullPathName() << "\n";
        failures += written ? 0 : 1;
    }

    // POSIX keeps only eight bits of an exit code, so a raw count of 256 would read as success.
    return failures == 0 ? 0 : 1;
}
