#!/usr/bin/env bash
# Instructions per call of the parts of an editor tick, counted by callgrind while one case of the
# editor benchmark runs. The count is the same on every run, whatever else the machine does, so
# it tells apart two versions that differ by a few per cent, where the benchmark's times on a
# shared machine move by a quarter. It counts instructions, not cycles: cache misses, branch
# misses and vector width do not show, so a change that passes here still needs the benchmark
# (and the real host) to show it in time. Not part of the test suite; needs valgrind.
#
#   bench/editor-instructions.sh [benchmark binary] [case]
#
# The defaults are build-bench/bench/QuorvaneEditorBench and the tick that repaints the chart,
# editorTickWithChartFrame/44100/100/ (its 60 priming ticks are counted with its 300 timed ones).
set -euo pipefail

bin=${1:-build-bench/bench/QuorvaneEditorBench}
case=${2:-editorTickWithChartFrame/44100/100/}

command -v valgrind > /dev/null || { echo "valgrind is needed (Debian: valgrind)" >&2; exit 2; }
[ -x "$bin" ] || { echo "no benchmark at $bin (build the QuorvaneEditorBench target)" >&2; exit 2; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT

valgrind --tool=callgrind --callgrind-out-file="$out" "$bin" --benchmark_filter="$case" > /dev/null 2>&1

# In the caller tree each function's block lists its callers ("<", with call counts) and then the
# function itself ("*", with its inclusive count).
callgrind_annotate --tree=caller --inclusive=yes "$out" 2> /dev/null | awk '
    BEGIN {
        n = split("OpenEditor::paintDirty|QuorvaneAudioProcessorEditor::timerCallback|SpectrumVisualizer::updateFromFifos|QuorvaneAudioProcessorEditor::paint(|QuorvaneAudioProcessorEditor::paintMeteringStation|ControlCanvas::draw|SpectrumVisualizer::paint(|SpectrumVisualizer::paintHarmonicsBars|SpectrumVisualizer::paintBars|TraceStroke::paint|SpectrumVisualizer::paintSpectra|SpectrumVisualizer::paintBandLimits", wanted, "|")
        printf "%-52s %8s %14s\n", "part", "calls", "instructions"
    }
    /^ *$/ { calls = 0; next }
    / < / {
        if (match($0, /\(([0-9,]+)x\)/)) { c = substr($0, RSTART + 1, RLENGTH - 3); gsub(",", "", c); calls += c }
        next
    }
    / \* / {
        total = $1; gsub(",", "", total)
        for (i = 1; i <= n; ++i)
            if (index($0, wanted[i]) > 0 && calls > 0 && ! (wanted[i] in seen)) {
                seen[wanted[i]] = 1
                name = wanted[i]; sub(/\($/, "", name)
                printf "%-52s %8d %12.2f M\n", name, calls, total / calls / 1e6
            }
        calls = 0
    }'
