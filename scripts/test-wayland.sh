#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the built program natively under a real Wayland compositor (sway's
# headless backend) and checks what the offscreen tests cannot see: the
# window's size as the compositor maps it, the copied password's type list
# and its clearing while another program has the focus, the beep, and the
# About window kept above the main window after a click on the main window.
# sway refuses to run as root, so root runs everything as a user made for the
# run and removed again. Needs no display, no logind and no D-Bus. The
# clipboard's 30-second delay is waited out once: about 40 seconds in all.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KESWOLD_BUILD_DIR:-build}

scripts/install-deps.sh sway wl-clipboard wtype wev passwd
scripts/build.sh

fail() { echo "test-wayland.sh: $*" >&2; exit 1; }
work=$(mktemp -d)
chmod 755 "$work"
user=""
sway_pid=""
app_pid=""
other_pid=""
cleanup() {
    local pid
    for pid in $other_pid $app_pid $sway_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    [ -z "$user" ] || userdel "$user" || echo "test-wayland.sh: could not remove the user $user" >&2
    rm -rf "$work"
    return 0
}
trap cleanup EXIT

# The user, its home and runtime folder (made here: there is no logind), and
# a copy of the program where that user can reach it.
home=$work/home
runtime=$work/run
mkdir "$home" "$runtime"
chmod 700 "$runtime"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    # Named for removal only once this script has made it: a name already
    # taken makes useradd fail, and the account that holds it is not ours.
    name=keswold-wl-$$
    useradd --system --user-group --no-create-home --home-dir "$home" \
        --shell /usr/sbin/nologin "$name"
    user=$name
    chown "$user:" "$home" "$runtime"
    run_as=(setpriv --reuid="$user" --regid="$user" --init-groups)
fi
cp "$build/keswold" "$work/keswold"

# The sound theme's bell is played into a file: ALSA's file plugin stands in
# for the sound card that the machine may not have.
bell_sound=$home/bell.raw
cat > "$home/.asoundrc" <<EOF
pcm.!default { type file; slave.pcm "null"; file "$bell_sound"; format "raw" }
EOF
printf 'xwayland disable\n' > "$work/sway.conf"

# The command line that runs "$@" as that user, in `user_cmd`.
user_command() {
    user_cmd=("${run_as[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime"
        LANG=C.UTF-8 ${wayland_display:+WAYLAND_DISPLAY=$wayland_display}
        ${swaysock:+SWAYSOCK=$swaysock} "$@")
}
as_user() {
    user_command "$@"
    "${user_cmd[@]}"
}
# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
    local tries=$1
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# Started as simple commands, so that $! is the program's own process.
user_command WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/sway.conf"
"${user_cmd[@]}" > "$work/sway.log" 2>&1 &
sway_pid=$!
sockets_ready() {
    swaysock=$(compgen -G "$runtime/sway-ipc.*.sock" | head -1) &&
        wayland_display=$(cd "$runtime" && compgen -G "wayland-[0-9]" | head -1)
}
wait_for 100 sockets_ready || { cat "$work/sway.log"; fail "sway did not start"; }

# The program's windows as the compositor stacks them, bottom first, one a
# line: "con_id pid x y width height focused app_id": where its frame is on
# the screen, and the size of what the program draws inside it.
windows() {
    as_user swaymsg -r -t get_tree | python3 -c '
import json, sys
def walk(node):
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        if child.get("pid"):
            yield child
        yield from walk(child)
for w in walk(json.load(sys.stdin)):
    r, inside = w["rect"], w["window_rect"]
    print(w["id"], w["pid"], r["x"], r["y"], inside["width"], inside["height"], int(w["focused"]),
          w.get("app_id"))
'
}
keswold_windows() { windows | awk -v pid="$app_pid" '$2 == pid'; }
type_keys() { as_user wtype -s 300 -d 20 "$@"; }
# A click, as a pointer would make it, at a point of the screen.
click_at() {
    as_user swaymsg -q seat seat0 cursor set "$1" "$2"
    as_user swaymsg -q seat seat0 cursor press button1
    as_user swaymsg -q seat seat0 cursor release button1
}
clipboard_types() { as_user wl-paste --list-types 2>/dev/null; }
clipboard_empty() { ! clipboard_types > /dev/null; }
report() { printf '  %-52s %s\n' "$1" "$2"; }

user_command QT_QPA_PLATFORM=wayland QT_LOGGING_RULES=keswold.beep.debug=true WAYLAND_DEBUG=1 \
    "$work/keswold"
"${user_cmd[@]}" > "$work/keswold.log" 2>&1 &
app_pid=$!
window_mapped() { [ -n "$(keswold_windows)" ]; }
wait_for 100 window_mapped || { windows; tail -20 "$work/keswold.log"; fail "no window mapped"; }
sleep 0.5
echo "Under sway $(as_user swaymsg -t get_version -r | python3 -c 'import json,sys; print(json.load(sys.stdin)["human_readable"])'), natively (QT_QPA_PLATFORM=wayland):"

# 1. The window maps at its fixed size: the client area is 478 x 404 under
# the menu bar, and the compositor is told that it cannot be resized.
read -r main_id _ main_x main_y main_w main_h _ < <(keswold_windows)
# WAYLAND_DEBUG writes "object@id" up to libwayland 1.22, "object#id" after.
sent() { grep -o "$1[@#][0-9]*\.$2([^)]*)" "$work/keswold.log" | head -1 | grep -o '(.*)' || true; }
min_size=$(sent xdg_toplevel set_min_size)
max_size=$(sent xdg_toplevel set_max_size)
[ "($main_w, $main_h)" = "$min_size" ] && [ "$min_size" = "$max_size" ] && [ "$main_w" -eq 478 ] &&
    [ "$main_h" -gt 404 ] || fail "the window is ${main_w}x${main_h} (min $min_size, max $max_size)"
report "window maps at its fixed size" "${main_w}x${main_h}, min = max = $min_size"

# 2. About (from the keyboard: Alt to the menu bar, Right to About, Return),
# then a click on the main window beside it. The About window must be back
# on top, with the focus.
type_keys -P Alt_L -p Alt_L -k Right -k Return
about_open() { [ "$(keswold_windows | wc -l)" -eq 2 ]; }
wait_for 50 about_open || fail "About showed no window"
read -r _ _ _ _ about_w about_h _ < <(keswold_windows | grep -v "^$main_id ")
[ -n "$(sent xdg_toplevel set_parent)" ] || fail "the About window is not transient for the main window"
click_at $((main_x + 20)) $((main_y + 60))
sleep 1
# (Mapped anew, the About window may have a new con_id.)
read -r top_id _ _ _ top_w top_h top_focused _ < <(keswold_windows | tail -1)
[ "$top_id" != "$main_id" ] && [ "${top_w}x$top_h" = "${about_w}x$about_h" ] && [ "$top_focused" = 1 ] ||
    { keswold_windows; fail "after a click on the main window the About window is not on top with the focus"; }
report "About stays above the main window after a click on it" "About (${about_w}x${about_h}) on top and focused; set_parent sent"
as_user swaymsg -q "[con_id=$top_id] kill"
wait_for 50 test "$(keswold_windows | wc -l)" -eq 1 || fail "the About window did not close"

# 3. Generate (Shift+Tab twice from the banner), then the list (Shift+Tab),
# an entry (Down) and Ctrl+C.
type_keys -M shift -k Tab -k Tab -m shift -k Return -M shift -k Tab -m shift -k Down -M ctrl c -m ctrl
wait_for 50 clipboard_types > /dev/null || fail "nothing was copied"
types=$(clipboard_types | sort | tr '\n' ' ')
password=$(as_user wl-paste --no-newline --type text/plain)
hint=$(as_user wl-paste --no-newline --type x-kde-passwordManagerHint)
[[ " $types" == *" x-kde-passwordManagerHint "* ]] && [ "$hint" = secret ] ||
    fail "the copy is not marked secret: types $types"
[[ "$password" =~ ^[A-Za-z]{10}$ ]] || fail "the clipboard holds '$password', not a password"
report "Generate, Ctrl+C: clipboard types" "$types"

# 4. Another program takes the focus; the clipboard is emptied 30 seconds
# after the copy all the same.
copied_at=$SECONDS
user_command wev
"${user_cmd[@]}" > /dev/null 2>&1 &
other_pid=$!
other_focused() { windows | awk -v pid="$other_pid" '$2 == pid && $7 == 1' | grep -q .; }
wait_for 50 other_focused || fail "the other program did not take the focus"
wait_for 400 clipboard_empty || fail "the clipboard still holds the password after $((SECONDS - copied_at)) s"
report "cleared while another client (wev) has the focus" "after $((SECONDS - copied_at)) s"
kill "$other_pid"
wait "$other_pid" 2>/dev/null || true
other_pid=""

# 5. The beep: a length of 0 (Shift+Tab from the list reaches the length
# field, which selects its text), then Generate (Tab twice, Return).
as_user swaymsg -q "[con_id=$main_id] focus"
rm -f "$bell_sound"
type_keys -M shift -k Tab -m shift 0 -k Tab -k Tab -k Return
heard() { grep -q 'keswold.beep: \(rang\|played\)' "$work/keswold.log"; }
wait_for 50 heard || { grep 'keswold.beep' "$work/keswold.log"; fail "the beep went nowhere"; }
how=$(grep -o 'keswold.beep: \(rang\|played\).*' "$work/keswold.log" | tail -1)
how=${how#keswold.beep: }
if [[ "$how" == *"sound theme"* ]]; then
    wait_for 50 test -s "$bell_sound" || fail "the sound theme's bell played nothing"
    how="$how ($(stat -c %s "$bell_sound") bytes of sound"
    how="$how; the compositor offers no xdg_system_bell_v1)"
else
    [ -n "$(sent xdg_system_bell_v1 ring)" ] || fail "no ring request was sent"
fi
report "beep heard" "$how"
echo "Wayland checks: 5 passed, 0 failed"
