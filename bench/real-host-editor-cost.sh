#!/usr/bin/env bash
# What the open editor costs in a real LV2 host: jalv on a JACK server with the dummy driver
# (512 frames) under Xvfb, pink noise at the plug-in's inputs, the host pinned to one core, its
# CPU time read from /proc over a fixed window. Not part of the test suite.
#
#   bench/real-host-editor-cost.sh [options] LABEL=PATH/TO/Quorvane.lv2 [LABEL=... more bundles]
#
# Options: --seconds N (measuring window per case, default 60), --rates "48000 96000",
#          --core N (the core for the server, the noise client and the host, default 7),
#          --settle N (seconds before measuring, default 8; silence is switched on before it),
#          --rounds N (each case measured N times, default 1; the table gives each case's median,
#          with the lowest and highest reading beside it when N > 1).
# Cases, for each rate and bundle: the plug-in's editor open (jalv.gtk3) with pink noise, the
# editor open with silent input once the meters have fallen, and no editor (the console jalv,
# DSP alone) with pink noise. The editor's cost is "editor open" minus "no editor". The cases of
# the bundles are interleaved, so a before and an after build see the same machine; in every
# other round the bundles take their turns the other way round. On a shared machine one reading
# can move by a few per cent of a core: use rounds and compare medians.
#
# Needs (Debian 12): jackd2, jalv, xvfb, gcc (builds bench/PinkNoiseClient.c against the JACK
# runtime library libjack-jackd2-0, which jackd2 brings; no JACK headers are needed).
set -euo pipefail

seconds=60
rates="48000 96000"
core=7
settle=8
rounds=1
bundles=()

while [[ $# -gt 0 ]]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --rates) rates="$2"; shift 2 ;;
        --core) core="$2"; shift 2 ;;
        --settle) settle="$2"; shift 2 ;;
        --rounds) rounds="$2"; shift 2 ;;
        *=*) bundles+=("$1"); shift ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

if [[ ${#bundles[@]} -eq 0 ]]; then
    echo "usage: $0 [--seconds N] [--rates \"48000 96000\"] [--rounds N] LABEL=path/to/Quorvane.lv2 ..." >&2
    exit 2
fi

for tool in jackd jack_connect jack_lsp jalv jalv.gtk3 Xvfb gcc; do
    command -v "$tool" > /dev/null || { echo "missing $tool (packages: jackd2 jalv xvfb gcc)" >&2; exit 1; }
done

uri="https://pelridge.audio/plugins/quorvane"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d /tmp/quorvane-real-host.XXXXXX)"
server="quorvane-bench-$$"
display=":$((90 + $$ % 100))"
pids=()

cleanup() {
    for pid in "${pids[@]}" $(cat "$work/host.pid" 2> /dev/null) ${noise:-} ${jackd_pid:-}; do
        kill "$pid" 2> /dev/null || true
    done
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM

gcc -O2 -o "$work/pink-noise" "$here/PinkNoiseClient.c" -l:libjack.so.0

# Each bundle in a HOME of its own: the plug-in keeps its preset folders under HOME.
for entry in "${bundles[@]}"; do
    label="${entry%%=*}"
    bundle="${entry#*=}"
    [[ -f "$bundle/manifest.ttl" ]] || { echo "$bundle: no LV2 bundle" >&2; exit 1; }
    mkdir -p "$work/$label/.lv2"
    cp -r "$bundle" "$work/$label/.lv2/"
done

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
sleep 1

export JACK_DEFAULT_SERVER="$server" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# One case: starts the host, connects the noise, settles, measures; prints % of one core.
measure() { # label, host binary, silent (0/1)
    local label="$1" host="$2" silent="$3" name="q-$1-$RANDOM"
    local args=(--jack-name "$name")
    [[ "$host" == jalv ]] && args=(-n "$name")

    kill -USR2 "$noise"
    HOME="$work/$label" LV2_PATH="$work/$label/.lv2" DISPLAY="$display" \
        taskset -c "$core" "$host" "${args[@]}" "$uri" < <(sleep $((seconds + settle + 30))) > "$work/host.log" 2>&1 &
    local pid=$!
    echo "$pid" > "$work/host.pid"

    for _ in $(seq 50); do
        jack_lsp 2> /dev/null | grep -q "^$name:audio_in_2" && break
        sleep 0.2
    done
    jack_connect pinknoise:out_1 "$name:audio_in_1"
    jack_connect pinknoise:out_2 "$name:audio_in_2"
    jack_connect "$name:audio_out_1" system:playback_1
    jack_connect "$name:audio_out_2" system:playback_2

    sleep 2
    [[ "$silent" == 1 ]] && kill -USR1 "$noise"
    sleep "$settle"

    local start end
    start=$(cpu_ticks "$pid")
    sleep "$seconds"
    end=$(cpu_ticks "$pid")
    kill "$pid"
    wait "$pid" 2> /dev/null || true

    awk -v t="$((end - start))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * t / hz / s }'
}

declare -A result
for rate in $rates; do
    taskset -c "$core" jackd --no-realtime -n "$server" -d dummy -r "$rate" -p 512 > "$work/jackd.log" 2>&1 &
    jackd_pid=$!
    sleep 2
    # A server that did not come up would leave every case measuring a host with no audio.
    # JACK refuses a new server when its registry in /dev/shm is full of servers killed uncleanly
    # ("Too many servers already active"); with no JACK server running, rm -f /dev/shm/jack* clears it.
    if ! jack_lsp > /dev/null 2>&1; then
        echo "jackd did not start:" >&2
        cat "$work/jackd.log" >&2
        exit 1
    fi
    taskset -c "$core" "$work/pink-noise" pinknoise 2> "$work/noise.log" &
    noise=$!
    sleep 1

    for round in $(seq "$rounds"); do
        order=("${bundles[@]}")
        if (( round % 2 == 0 )); then
            order=()
            for (( i = ${#bundles[@]} - 1; i >= 0; --i )); do order+=("${bundles[$i]}"); done
        fi
        for case in gui-noise gui-silent dsp; do
            for entry in "${order[@]}"; do
                label="${entry%%=*}"
                case "$case" in
                    gui-noise) value=$(measure "$label" jalv.gtk3 0) ;;
                    gui-silent) value=$(measure "$label" jalv.gtk3 1) ;;
                    dsp) value=$(measure "$label" jalv 0) ;;
                esac
                result["$label,$rate,$case"]="${result["$label,$rate,$case"]:-} $value"
                echo "round $round: $label $rate Hz $case: $value % of one core" >&2
            done
        done
    done

    kill "$noise" "$jackd_pid"
    wait "$noise" "$jackd_pid" 2> /dev/null || true
done

# The median of a list of readings, and with more than one "median (lowest to highest)".
median() { tr ' ' '\n' <<< "$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m }'; }
spread() {
    local m
    m=$(median "$1")
    (( rounds > 1 )) && m="$m ($(tr ' ' '\n' <<< "$1" | grep . | sort -g | sed -n '1p;$p' | paste -sd' ' | sed 's/ / to /'))"
    echo "$m"
}

echo
echo "% of one core over ${seconds} s, host on core $core, JACK dummy driver, 512 frames, $rounds round(s)"
printf "| %-10s | %6s | %16s | %16s | %14s | %18s | %20s |\n" build rate "editor, noise" "editor, silent" "DSP alone" "editor's cost" "editor's cost, silent"
for entry in "${bundles[@]}"; do
    label="${entry%%=*}"
    for rate in $rates; do
        n=$(median "${result["$label,$rate,gui-noise"]}")
        s=$(median "${result["$label,$rate,gui-silent"]}")
        d=$(median "${result["$label,$rate,dsp"]}")
        printf "| %-10s | %6s | %16s | %16s | %14s | %18s | %20s |\n" "$label" "$rate" \
            "$(spread "${result["$label,$rate,gui-noise"]}")" "$(spread "${result["$label,$rate,gui-silent"]}")" \
            "$(spread "${result["$label,$rate,dsp"]}")" \
            "$(awk -v a="$n" -v b="$d" 'BEGIN { printf "%.1f", a - b }')" \
            "$(awk -v a="$s" -v b="$d" 'BEGIN { printf "%.1f", a - b }')"
    done
done
