#!/usr/bin/env bash
# How session.json was made: a person at the desktop window, clicks through the real window's
# mouse (xdotool, on an X display at :77 at least 1500 pixels tall, e.g. `Xvfb :77 -screen 0
# 800x1500x24`): the store, a video skipped, one watched, a random skin bought, then three
# levels, two of them skipped by a watched video. ./scripts/record-replays records it again
# without xdotool; this is only for making it afresh.
set -u
L="$(cd "$(dirname "$0")/../.." && pwd)/build/lockup"
data="$(mktemp -d)"
export DISPLAY=:77
$L --data-dir "$data" --record "$(dirname "$0")/session.json" --seconds 100 &
GAME=$!
sleep 4
W=$(xdotool search --sync --name Lockup | head -1)
click() { xdotool mousemove --window "$W" "$1" "$2"; sleep 0.05; xdotool mousedown 1; sleep 0.09; xdotool mouseup 1; }
at() { sleep "$1"; }
at 3;   click 655 155      # the T-shirt: the store
at 2;   click 532 1085     # +250 for a video ...
at 2;   click 570 1172     # ... skipped
at 2;   click 532 1085     # +250 for a video, watched to its end
at 7;   click 188 1088     # a random skin for 250
at 3;   click 658 57       # close the store
at 2;   click 360 955      # PLAY
for i in $(seq 1 9); do at 1.2; click 360 800; done
at 1;   click 608 150      # skip the level with a video, watched
at 8;   click 360 955      # PLAY the next
for i in $(seq 1 9); do at 1.3; click 360 800; done
at 1;   click 608 150
at 8;   click 360 955
for i in $(seq 1 8); do at 1.1; click 360 800; done
wait $GAME
echo "game exit $?"
rm -rf "$data"
