#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

// A named picture of one component in its main states; the snapshot tool writes it as <name>.png.
struct Snapshot
{
    juce::String name;
    std::function<juce::Image()> render;
};

using SnapshotTable = std::vector<Snapshot>;

// One table per area; SnapshotTool.cpp lists them.
SnapshotTable controlSnapshots();
SnapshotTable curveSnapshots();
SnapshotTable editorPaintingSnapshots();
SnapshotTable editorSnapshots();
SnapshotTable chartSnapshots();

namespace snapshots
{
// Pictures are magnified by this factor so small controls can be inspected; the components
// themselves keep the size the editor gives them.
constexpr int scale = 2;

// Window background behind every cell, close to the editor's panels.
const juce::Colour background (0xff11141a);

// Paints a component (and its children) at its current size into a magnified image.
juce::Image paint (juce::Component& component);

// Lays captioned cells out in a grid of the given number of columns.
juce::Image sheet (const std::vector<std::pair<juce::String, juce::Image>>& cells, int columns);
} // namespace snapshots
