#!/usr/bin/env bash
# Manual check: Ardour 7's own window opens the plug-in's editor from ~/.vst/qorv.so, and the editor
# reacts there to real mouse events. Runs Ardour's GUI in a private Xvfb with the dummy audio back end:
#   1. makes a session with the plug-in on a bus (ardour7-lua), then opens it in Ardour;
#   2. double-clicks the plug-in in the mixer strip, and waits for the 200 x 236 editor window
#      inside Ardour's plug-in window;
#   3. drags the knob up and clicks the on/off button with XTest, and measures what the editor shows;
#   4. saves the session and reads the two parameters as Ardour stored them.
# Pictures of each step are left in the folder it names. Needs the Debian packages "ardour" and
# "xvfb" and a C compiler with the X11 and XTest headers (scripts/setup.sh installs those). Not for CI:
# the clicks assume Ardour 7's default mixer layout.
# Usage: scripts/check-editor-in-ardour.sh [path/to/qorv.so]   (default ~/.vst/qorv.so)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/ardour/env.sh" check-editor-in-ardour vst "${1:-}"
ARDOUR_GUI="${ARDOUR_GUI:-/usr/bin/ardour}"
ardour_require "$ARDOUR_GUI"
command -v Xvfb >/dev/null || { echo "check-editor-in-ardour: missing Xvfb" >&2; exit 2; }
ardour_pid="" xvfb_pid=""
cleanup() {
  [[ -n "$ardour_pid" ]] && kill "$ardour_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$WORK/config" "$WORK/cache" "$WORK/qorv-editor"
}
trap cleanup EXIT

cc -O1 -Wall -o "$WORK/xpoke" "$here/ardour/xpoke.c" -lX11 -lXtst
xpoke() { "$WORK/xpoke" "$@"; }

# The first-run wizard is marked as done, and the dummy back end is offered and started with the
# session.
touch "$XDG_CONFIG_HOME/ardour7/.a7"
cat > "$XDG_CONFIG_HOME/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML

failures=0
check() { # check CONDITION-STATUS TEXT
  if [[ "$1" == 0 ]]; then echo "PASS $2"; else echo "FAIL $2"; failures=$((failures + 1)); fi
}
finish() {
  echo "pictures: $WORK"
  echo "RESULT $([[ $failures == 0 ]] && echo OK || echo FAILED) ($failures failure(s))"
  exit $((failures == 0 ? 0 : 1))
}

echo "== session with the plug-in on a bus"
"$SCANNER" -f "$PLUGIN_SO" >/dev/null 2>&1 || true
cat > "$WORK/make-session.lua" <<'LUA'
assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
assert (create_session (os.getenv ("QORV_SESSION_DIR"), "qorv-editor", 48000), "create_session failed")
for _ in ARDOUR.LuaAPI.list_plugins ():iter () do end
local route = Session:new_audio_route (1, 2, nil, 1, "qorv", ARDOUR.PresentationInfo.Flag.AudioBus, ARDOUR.PresentationInfo.max_order):front ()
local hp = ARDOUR.LuaAPI.new_plugin (Session, "1-st order high-pass", ARDOUR.PluginType.LXVST, "")
assert (not hp:isnil (), "no plug-in")
assert (route:add_processor_by_index (hp, 0, nil, true) == 0, "plug-in not added")
Session:save_state ("", false, false, false, false, false)
close_session ()
print ("session made")
LUA
QORV_SESSION_DIR="$WORK/qorv-editor" "$LUA_TOOL" "$WORK/make-session.lua" 2>&1 | grep -E "session made|Error" || true
[[ -f "$WORK/qorv-editor/qorv-editor.ardour" ]] || { echo "check-editor-in-ardour: no session was made" >&2; exit 1; }

echo "== Ardour's window in Xvfb"
fifo="$WORK/display"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
read -r number <"$fifo"
export DISPLAY=":$number"
"$ARDOUR_GUI" -n -a "$WORK/qorv-editor" >"$WORK/ardour.log" 2>&1 &
ardour_pid=$!

# Waits up to $1 seconds for a mapped window of size $2 x $3; prints "ID X Y".
wait_for_window() {
  local tries=$(($1 * 2))
  while ((tries-- > 0)); do
    xpoke find "$2" "$3" && return 0
    kill -0 "$ardour_pid" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}
main_window() { xwininfo -root -tree | awk '/"qorv-editor - Ardour"/ {print $1; exit}'; }
tries=240
while ((tries-- > 0)) && [[ -z "$(main_window)" ]]; do sleep 0.5; done
main="$(main_window)"
check "$([[ -n "$main" ]]; echo $?)" "Ardour opens the session with the dummy back end"
[[ -n "$main" ]] || finish
sleep 3

echo "== the editor, opened from the mixer strip"
xpoke key m Alt_L
sleep 3
xpoke ppm "$main" >"$WORK/1-mixer.ppm"
# The plug-in is the first entry of the bus's processor box in the default mixer layout.
xpoke dclick 335 207
found="$(wait_for_window 20 200 236 || true)"
check "$([[ -n "$found" ]]; echo $?)" "Ardour's plug-in window holds the 200 x 236 editor"
[[ -n "$found" ]] || finish
read -r editor ex ey <<<"$found"
sleep 1
xpoke ppm "$editor" >"$WORK/2-editor.ppm"
# Rectangles of the editor: the value text under the knob, and the knob itself.
value_area=(45 190 110 20)
knob_area=(70 130 60 50)
value_before="$(xpoke mean "$editor" "${value_area[@]}")"
knob_on="$(xpoke mean "$editor" "${knob_area[@]}")"
echo "editor at $ex,$ey; value text mean $value_before, knob mean $knob_on"
check "$(awk -v m="$knob_on" 'BEGIN { exit !(m > 20) }'; echo $?)" "the editor is painted (knob mean $knob_on)"

echo "== a drag on the knob"
xpoke drag $((ex + 100)) $((ey + 155)) 0 -60
sleep 1
xpoke ppm "$editor" >"$WORK/3-after-drag.ppm"
value_after="$(xpoke mean "$editor" "${value_area[@]}")"
check "$(awk -v a="$value_before" -v b="$value_after" 'BEGIN { exit !(a != b) }'; echo $?)" \
  "the value text changes ($value_before -> $value_after)"

echo "== a click on the on/off button"
xpoke click $((ex + 40)) $((ey + 78))
sleep 1.5
xpoke ppm "$editor" >"$WORK/4-after-click.ppm"
knob_off="$(xpoke mean "$editor" "${knob_area[@]}")"
check "$(awk -v a="$knob_on" -v b="$knob_off" 'BEGIN { exit !(b < a - 3) }'; echo $?)" \
  "switching off fades the knob ($knob_on -> $knob_off)"

echo "== the parameters as Ardour saves them"
xpoke key s Control_L
sleep 3
params="$(grep -o '<parameters [^>]*>' "$WORK/qorv-editor/qorv-editor.ardour" || true)"
echo "$params"
state="$(sed -n 's/.*param-0="\([^"]*\)".*/\1/p' <<<"$params")"
freq="$(sed -n 's/.*param-1="\([^"]*\)".*/\1/p' <<<"$params")"
check "$([[ "$state" == 0 ]]; echo $?)" "State is saved as 0 after the click"
check "$(awk -v f="${freq:-0}" 'BEGIN { exit !(f > 0.08) }'; echo $?)" "Frequency is saved above its start value 0.074 after the drag"
finish
