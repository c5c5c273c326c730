#!/usr/bin/env bash
# Instructions per call of the parts of an editor tick, counted by callgrind while one case of the
# editor benchmark runs. The count is the same on every run, whatever else the machine does, so
# it tells apart two versions that differ by a few per cent, where the benchmark's times on a
# shared machine move by a quarter. It counts instructions, not cycles: cache misses, branch
# misses and vector width do not show, so a change that passes here still needs the benchmark
# (and the real host) to show it in time. Not part of the test suite; needs valgrind.
#
#   bench/editor-instructions.sh [--timed] [benchmark binary] [case]
#
# The defaults are build-bench/bench/QuorvaneEditorBench and the tick that repaints the chart,
# editorTickWithChartFrame/44100/100/. Its 60 priming ticks, and the window's opening and first
# paint, are counted with its 300 timed ones, so a part's figure is its share of all of them;
# "timed frame" is the whole of one timed tick alone. With --timed only the timed ticks are
# counted, so every part's figure is what it costs within a tick (a benchmark built before
# timedFrame existed counts nothing then).
set -euo pipefail

collect=()
if [ "${1:-}" = --timed ]; then
    collect=(--toggle-collect='*timedFrame*')
    shift
fi

bin=${1:-build-bench/bench/QuorvaneEditorBench}
case=${2:-editorTickWithChartFrame/44100/100/}

command -v valgrind > /dev/null || { echo "valgrind is needed (Debian: valgrind)" >&2; exit 2; }
[ -x "$bin" ] || { echo "no benchmark at $bin (build the QuorvaneEditorBench target)" >&2; exit 2; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT

valgrind --tool=callgrind --callgrind-out-file="$out" "${collect[@]}" "$bin" --benchmark_filter="$case" > /dev/null 2>&1

# In the caller tree each function's block lists its callers ("<", with call counts) and then the
# function itself ("*", with its inclusive count). Callgrind counts calls even where it does not
# count instructions, so with --timed each part is given per timed tick, not per call.
callgrind_annotate --tree=caller --inclusive=yes "$out" 2> /dev/null | awk -v timed=${#collect[@]} '
    BEGIN {
        n = split("timedFrame<|OpenEditor::paintDirty|QuorvaneAudioProcessorEditor::timerCallback|SpectrumVisualizer::updateFromFifos|QuorvaneAudioProcessorEditor::paint(|QuorvaneAudioProcessorEditor::paintMeteringStation|ControlCanvas::draw|SpectrumVisualizer::paint(|SpectrumVisualizer::paintHarmonicsBars|SpectrumVisualizer::paintBars|TraceStroke::paint|SpectrumVisualizer::paintSpectra|SpectrumVisualizer::paintBandLimits", wanted, "|")
    }
    /^ *$/ { calls = 0; next }
    / < / {
        if (match($0, /\(([0-9,]+)x\)/)) { c = substr($0, RSTART + 1, RLENGTH - 3); gsub(",", "", c); calls += c }
        next
    }
    / \* / {
        total = $1; gsub(",", "", total)
        for (i = 1; i <= n; ++i)
            if (index($0, wanted[i]) > 0 && calls > 0 && ! (i in count)) {
                count[i] = calls
                sum[i] = total
            }
        calls = 0
    }
    END {
        ticks = count[1]
        if (timed && ticks == 0) { print "no timed frames counted (a benchmark built before timedFrame?)" > "/dev/stderr"; exit 1 }
        printf "%-52s %8s %14s\n", "part", "calls", timed ? "per tick" : "per call"
        for (i = 1; i <= n; ++i)
            if (i in count) {
                name = wanted[i]; sub(/[(<]$/, "", name); if (name == "timedFrame") name = "timed frame"
                printf "%-52s %8d %12.2f M\n", name, count[i], sum[i] / (timed ? ticks : count[i]) / 1e6
            }
    }'
