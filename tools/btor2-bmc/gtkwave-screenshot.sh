#!/usr/bin/env bash
# Takes the screenshot of GTKWave showing a counterexample, docs/waveform.png:
# runs btor2-bmc --vcd on MODEL (default tools/btor2-bmc/models/soc.btor2), opens
# the file in GTKWave on a virtual X display with every signal added and the
# whole run in view, and captures the screen with ImageMagick.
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
# GTKWave fits the range to a wider pane than the one it shows at this
# window size: ask for half as much again.
gtkwave::setZoomRangeTimes 0 [expr {[gtkwave::getMaxTime] * 3 / 2}]
TCL
# GTKWave starts in the background; the screen is captured once it drew.
(cd "$work" && xvfb-run -a -s "-screen 0 1004x300x24" sh -c '
  gtkwave --script=view.tcl "$1" >/dev/null 2>&1 &
  sleep 4
  import -window root shot.png
  kill $!' sh "$name.vcd")
convert "$work/shot.png" -strip -colors 64 "$png"
echo "Wrote $png"
