#!/usr/bin/env bash
# Headless export in Ardour 7, repeated, with a watchdog on every run.
#
# Each run makes a fresh session with one mono track holding a few seconds of
# sox-made audio, puts a plug-in on the track, saves, and exports the session
# range with ardour7-export. A run that has not finished within the watchdog
# time counts as a hang: the stacks of every thread are written beside the run's
# log (gdb), then the process is killed. An export that dies of a signal counts as
# a crash, one that fails otherwise or writes silence as a failure.
#
# Needs: ardour (7.x, `apt-get install --no-install-recommends ardour`), sox,
# python3, gdb. Not run in CI.
#
#   tools/host-check/ardour-export.sh [options]
#     --plugin vst3|lv2|ace-eq|none  what goes on the track (default vst3)
#     --off                  add the plug-in switched off (inactive)
#     --runs N               runs (default 20)
#     --watchdog SECONDS     a run longer than this is a hang (default 60)
#     --bundles DIR          folder with VST3/ and LV2/ bundles
#                            (default build/plugin/Tamsel_artefacts/Release)
#     --out DIR              logs, stacks and counts (default a new /tmp folder)
#     --keep                 keep the sessions
#     --preload LIBS         LD_PRELOAD for the export only (diagnostic shims;
#                            absolute paths, separated by colons)
#     --gdb-commands FILE    more gdb commands to run at a hang, after the stacks
#
# The plug-in bundles are copied into a temporary folder and shown to Ardour
# through VST3_PATH and LV2_PATH; Ardour's configuration and cache go to that
# folder too, so nothing is installed and the user's own setup is not read.
# Runs are niced; one runs at a time.
set -u

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"

plugin=vst3
off=0
runs=20
watchdog=60
bundles="$repo/build/plugin/Tamsel_artefacts/Release"
out=""
keep=0
preload=""
gdb_commands=""

while [ $# -gt 0 ]; do
    case "$1" in
        --plugin) plugin="$2"; shift 2 ;;
        --off) off=1; shift ;;
        --runs) runs="$2"; shift 2 ;;
        --watchdog) watchdog="$2"; shift 2 ;;
        --bundles) bundles="$2"; shift 2 ;;
        --out) out="$2"; shift 2 ;;
        --keep) keep=1; shift ;;
        --preload) preload="$2"; shift 2 ;;
        --gdb-commands) gdb_commands="$(realpath "$2")"; shift 2 ;;
        -h|--help) sed -n '2,30p' "$0"; exit 0 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done

for tool in ardour7-lua ardour7-export sox python3 gdb; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

work="$(mktemp -d /tmp/tamsel-ardour.XXXXXX)"
[ -n "$out" ] || out="$work-out"
mkdir -p "$out" "$work/vst3" "$work/lv2"

export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export VST3_PATH="$work/vst3" LV2_PATH="$work/lv2:/usr/lib/lv2"

case "$plugin" in
    vst3)
        cp -a "$bundles/VST3/Tamsel.vst3" "$work/vst3/" || exit 2
        # Ardour only loads VST3s it has indexed; its scanner writes the index.
        LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 /usr/lib/ardour7/ardour-vst3-scanner -f -q \
            "$work/vst3/Tamsel.vst3" >"$out/vst3-scan.log" 2>&1 || { echo "VST3 scan failed" >&2; exit 2; }
        plugin_name="Tamsel"; plugin_type="VST3" ;;
    lv2)
        cp -a "$bundles/LV2/Tamsel.lv2" "$work/lv2/" || exit 2
        plugin_name="Tamsel"; plugin_type="LV2" ;;
    ace-eq) plugin_name="ACE EQ"; plugin_type="LV2" ;;
    none) plugin_name=""; plugin_type="" ;;
    *) echo "unknown plug-in: $plugin" >&2; exit 2 ;;
esac

rate=48000

add_plugin=""
if [ -n "$plugin_name" ]; then
    add_plugin="local p = ARDOUR.LuaAPI.new_plugin (Session, \"$plugin_name\", ARDOUR.PluginType.$plugin_type, \"\")
if p:isnil () then fail (\"plug-in not found: $plugin_name\") end
if tracks:front ():add_processor_by_index (p, 0, nil, true) ~= 0 then fail (\"add_processor_by_index\") end"
    [ "$off" -eq 0 ] || add_plugin="$add_plugin
p:deactivate ()"
fi

# Lua for ardour7-lua: a session with one track and the plug-in, saved.
cat >"$work/make-session.lua" <<EOF
local function fail (what) io.stderr:write ("make-session: " .. what .. "\n"); os.exit (3) end
AudioEngine:set_backend ("None (Dummy)", "", "")
if not create_session (arg[1], arg[2], $rate) then fail ("create_session") end
local tracks = Session:new_audio_track (1, 2, nil, 1, "Tone", -1, ARDOUR.TrackMode.Normal, true)
if tracks:size () ~= 1 then fail ("new_audio_track") end
$add_plugin
Session:save_state ("", false, false, false, false, false)
close_session ()
EOF

# The Lua bindings cannot import a file, so the region, its source and the
# session range are written into the saved session (Ardour 7 timeline units:
# superclock ticks, 282240000 a second).
cat >"$work/add-region.py" <<'EOF'
import sys
import xml.etree.ElementTree as ET

path, wav_name, samples, rate = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
ticks = samples * (282240000 // rate)
tree = ET.parse(path)
session = tree.getroot()
next_id = int(session.get("id-counter")) + 1

def new_id():
    global next_id
    next_id += 1
    return str(next_id - 1)

def region(name, whole_file, source_id):
    attrs = {"name": name, "muted": "0", "opaque": "1", "locked": "0", "video-locked": "0",
             "automatic": whole_file, "whole-file": whole_file, "import": "0", "external": "0",
             "sync-marked": "0", "left-of-split": "0", "right-of-split": "0", "hidden": "0",
             "position-locked": "0", "valid-transients": "0", "start": "a0",
             "length": "a%d@a0" % ticks, "sync-position": "a0", "ancestral-start": "a0",
             "ancestral-length": "a0@a0", "stretch": "1", "shift": "1", "layering-index": "0",
             "tags": "", "contents": "0", "envelope-active": "0", "default-fade-in": "0",
             "default-fade-out": "0", "fade-in-active": "1", "fade-out-active": "1",
             "scale-amplitude": "1", "id": new_id(), "type": "audio", "first-edit": "nothing",
             "source-0": source_id, "master-source-0": source_id, "channels": "1"}
    return ET.Element("Region", attrs)

source_id = new_id()
ET.SubElement(session.find("Sources"), "Source", {
    "name": wav_name, "type": "audio", "flags": "", "id": source_id, "natural-position": "a0",
    "captured-for": "", "channel": "0", "origin": "", "gain": "1"})
session.find("Regions").append(region(wav_name[:-4], "1", source_id))

track = next(r for r in session.find("Routes") if r.get("name") == "Tone")
playlist_id = track.get("audio-playlist")
playlist = next(p for p in session.find("Playlists") if p.get("id") == playlist_id)
playlist.append(region(wav_name[:-4] + ".1", "0", source_id))

ET.SubElement(session.find("Locations"), "Location", {
    "id": new_id(), "name": "session", "start": "a0", "end": "a%d" % ticks,
    "flags": "IsSessionRange", "locked": "0", "timestamp": "0", "cue": "0"})
session.set("id-counter", str(next_id))
tree.write(path, encoding="UTF-8", xml_declaration=True)
EOF

# One run; prints ok, hang, crash, fail or silent.
run_once() {
    # The session's folder bears its name: Ardour names its media folder after it.
    local n="$1" dir="$work/run-$1/tone" log="$out/run-$1.log"
    rm -rf "$dir"; mkdir -p "$(dirname "$dir")"
    if ! timeout 120 nice -n 10 ardour7-lua "$work/make-session.lua" "$dir" tone >"$log" 2>&1; then
        echo "fail"; return
    fi
    local audio="$dir/interchange/tone/audiofiles"
    # Two seconds of a faded tone, then two of pulsing quieter noise: level
    # changes the plug-in reacts to.
    sox -n -r $rate -b 32 -e floating-point -c 1 "$audio/tone.wav" \
        synth 2 sine 440 fade 0.05 2 0.3 : synth 2 pinknoise tremolo 3 90 gain -12 >>"$log" 2>&1
    local samples
    samples="$(soxi -s "$audio/tone.wav")"
    python3 "$work/add-region.py" "$dir/tone.ardour" tone.wav "$samples" $rate >>"$log" 2>&1 || { echo "fail"; return; }

    LD_PRELOAD="$preload" nice -n 10 ardour7-export -o "$dir/export.wav" "$dir" tone >>"$log" 2>&1 &
    local pid=$! waited=0
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt "$watchdog" ]; do
        sleep 1; waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        # The wrapper script execs the tool, so $pid is the exporting process.
        local extra=()
        [ -z "$gdb_commands" ] || extra=(-x "$gdb_commands")
        timeout 120 gdb -p "$pid" -batch -ex "info threads" -ex "thread apply all bt" "${extra[@]}" \
            >"$out/stacks-$n.txt" 2>&1
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        echo "hang"; return
    fi
    wait "$pid"
    local rc=$?
    if [ "$rc" -gt 128 ]; then echo "crash (signal $((rc - 128)))"; return; fi
    if [ "$rc" -ne 0 ] || [ ! -s "$dir/export.wav" ]; then echo "fail"; return; fi
    # An export that ran but wrote silence is a failure too.
    local peak
    peak="$(sox "$dir/export.wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')"
    echo "peak $peak" >>"$log"
    if awk "BEGIN {exit !($peak > 0.001)}"; then echo "ok"; else echo "silent"; fi
    [ "$keep" -eq 1 ] || rm -rf "$work/run-$n"
}

ok=0; hang=0; crash=0; failed=0
label="$plugin$([ "$off" -eq 1 ] && echo ' (off)')"
for n in $(seq 1 "$runs"); do
    start=$(date +%s)
    result="$(run_once "$n")"
    echo "run $n: $result ($(($(date +%s) - start)) s)" | tee -a "$out/summary.txt"
    case "$result" in
        ok) ok=$((ok + 1)) ;;
        hang) hang=$((hang + 1)) ;;
        crash*) crash=$((crash + 1)) ;;
        *) failed=$((failed + 1)) ;;
    esac
done
echo "$label: $hang hangs, $crash crashes, $failed failed, $ok ok in $runs runs (watchdog ${watchdog} s)" | tee -a "$out/summary.txt"
echo "logs and stacks: $out"
[ "$keep" -eq 1 ] || rm -rf "$work"
[ "$ok" -eq "$runs" ]
