#!/usr/bin/env bash
# Takes the screenshot of GTKWave showing a counterexample, docs/waveform.png:
# runs btor2-bmc --vcd on MODEL (default tools/btor2-bmc/models/soc.btor2), opens
# the file in GTKWave on a virtual X display with every signal added and the
# whole run in view, the names with up to three levels of their scopes, and
# captures the screen with ImageMagick's import.
#
# Usage: tools/btor2-bmc/gtkwave-screenshot.sh [MODEL] [PNG]
# BUILD_DIR (default build) holds bin/btor2-bmc.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/deps
need_packages gtkwave xvfb xauth imagemagick
model=${1:-tools/btor2-bmc/models/soc.btor2}
png=${2:-docs/waveform.png}
tool=${BUILD_DIR:-build}/bin/btor2-bmc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

name=$(basename "$model" .btor2)
"$tool" --vcd="$work/$name.vcd" "$model" >/dev/null
cat >"$work/view.tcl" <<'TCL'
set names {}
for {set i 0} {$i < [gtkwave::getNumFacs]} {incr i} {
  lappend names [gtkwave::getFacName $i]
}
gtkwave::addSignalsFromList $names
gtkwave::forceOpenTreeNode [lindex [split [lindex $names 0] .] 0]
# GTKWave fits the range to its pane before the window is laid out, to a
# pane wider than the one it shows; one step out (zoom_base below) brings
# the whole run into view.
gtkwave::setZoomRangeTimes 0 [gtkwave::getMaxTime]
gtkwave::/Time/Zoom/Zoom_Out
TCL
# GTKWave starts in the background; the screen is captured once it drew.
(cd "$work" && xvfb-run -a -s "-screen 0 1004x300x24" sh -c '
  gtkwave --rcvar "zoom_base 1.5" --rcvar "hier_max_level 3" \
    --script=view.tcl "$1" >/dev/null 2>&1 &
  sleep 4
  import -window root -strip -colors 64 png8:shot.png
  kill $!' sh "$name.vcd")
cp "$work/shot.png" "$png"
echo "Wrote $png"
