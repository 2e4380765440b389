#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Remakes the pictures of the program in docs/: the main window with a
# generated list, the same at twice the pixel density (main-window@2x.png),
# and the About window. Runs the built program under a virtual
# X display and drives it with xdotool.
# Needs xvfb, imagemagick and xdotool (not needed to build or test).
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/keswold}
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 2048x1536x24 >/dev/null 2>&1 &
xvfb=$!
app=
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display

# Every visible window of the program as "id x y width height".
windows() {
    for id in $(xdotool search --onlyvisible --pid "$app"); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        echo "$WINDOW $X $Y $WIDTH $HEIGHT"
    done
}
# Shoots the screen and keeps the part that one window covers.
shoot() { # id x y width height output
    import -window root -crop "$4x$5+$2+$3" +repage "$6"
}

# Presses Generate in the main window and shoots it. The banner has the
# focus at first; Shift+Tab goes back round past Save to Generate, as a click
# would leave it focused.
shoot_main() { # scale output
    local scale=$1
    read -r id x y w h < <(windows | sort -k4,4nr | head -1)
    # The menu bar's height, in the window's pixels (the client area is 404 high).
    menu_h=$((h / scale - 404))
    xdotool windowfocus --sync "$id"
    xdotool key shift+Tab shift+Tab Return
    sleep 1
    xdotool mousemove $((x + w + 20)) $((y + 20))
    sleep 0.5
    shoot "$id" "$x" "$y" "$w" "$h" "$2"
}

QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 "$program" &
app=$!
sleep 2
shoot_main 2 docs/main-window@2x.png
kill "$app"
wait "$app" 2>/dev/null || true

QT_QPA_PLATFORM=xcb "$program" &
app=$!
sleep 2
shoot_main 1 docs/main-window.png

# About sits on the menu bar, after File.
xdotool mousemove $((x + 60)) $((y + menu_h / 2)) click 1
sleep 1
read -r about ax ay aw ah < <(windows | grep -v "^$id " | head -1)
shoot "$about" "$ax" "$ay" "$aw" "$ah" docs/about-window.png
echo "main window ${w}x${h} at $x,$y; About ${aw}x${ah} at $ax,$ay"
