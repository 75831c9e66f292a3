# Sourced by the manual Ardour checks:  . scripts/ardour/env.sh CHECK-NAME vst|lv2 [PLUGIN]
# Finds Ardour 7's tools and the plug-in, VST (PLUGIN_SO, default ~/.vst/qorv.so) or LV2 (BUNDLE,
# default ~/.lv2/qorv.lv2), and makes a private Ardour setup in a fresh folder $WORK: the user's own
# Ardour configuration is neither read nor changed. Ardour finds the plug-in only in a folder of its
# own (LXVST_PATH: Ardour 7's default path does not include ~/.vst; LV2_PATH: a link to the bundle,
# and the system's).
check_name="$1"
plugin_kind="$2"
ARDOUR_LIB="${ARDOUR_LIB:-/usr/lib/ardour7}"
LUA_TOOL="${ARDOUR_LUA:-/usr/bin/ardour7-lua}"
ardour_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

ardour_require() {
  local f
  for f in "$@"; do
    [[ -e "$f" ]] || { echo "$check_name: missing $f" >&2; exit 2; }
  done
}

case "$plugin_kind" in
  vst)
    PLUGIN_SO="${3:-$HOME/.vst/qorv.so}"
    SCANNER="$ARDOUR_LIB/ardour-vst-scanner"
    ardour_require "$PLUGIN_SO" "$SCANNER" "$LUA_TOOL"
    PLUGIN_SO="$(readlink -f "$PLUGIN_SO")"
    ;;
  lv2)
    BUNDLE="$(readlink -f "${3:-$HOME/.lv2/qorv.lv2}")"
    ardour_require "$BUNDLE/manifest.ttl" "$BUNDLE/qorv_dsp.so" "$LUA_TOOL"
    ;;
  *)
    echo "env.sh: the plug-in is vst or lv2, not '$plugin_kind'" >&2
    exit 2
    ;;
esac

WORK="$(mktemp -d "/tmp/qorv-$check_name.XXXXXX")"
export LD_LIBRARY_PATH="$ARDOUR_LIB${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache"
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CACHE_HOME"
if [[ "$plugin_kind" == vst ]]; then
  export LXVST_PATH="$(dirname "$PLUGIN_SO")"
else
  mkdir -p "$WORK/lv2"
  ln -s "$BUNDLE" "$WORK/lv2/qorv.lv2"
  export LV2_PATH="$WORK/lv2:/usr/lib/lv2"
fi

# Installs the RMS meter (meter.lua) as the Lua DSP "QORV Check Meter", measuring over windows of
# 1/PER-SECOND s, described as LENGTH (e.g. "20 ms").
ardour_install_meter() { # PER-SECOND LENGTH
  sed -e "s/@PER_SECOND@/$1/g" -e "s/@LENGTH@/$2/g" "$ardour_here/meter.lua" \
    >"$XDG_CONFIG_HOME/ardour7/scripts/qorv_check_meter.lua"
}

# Writes $WORK/check.lua: the shared checks (checks.lua), then the check's own Lua from standard input.
ardour_write_check() {
  cat "$ardour_here/checks.lua" - >"$WORK/check.lua"
}

# Runs $WORK/check.lua in ardour7-lua for at most SECONDS, shows what it printed and fails unless it
# ended with a RESULT OK line.
ardour_run_check() { # SECONDS
  export QORV_SESSION_DIR="$WORK/session"
  local rc
  set +e
  timeout "$1" "$LUA_TOOL" "$WORK/check.lua" >"$WORK/lua.log" 2>&1
  rc=$?
  set -e
  cat "$WORK/lua.log"
  if [[ $rc -ne 0 ]] || ! grep -q '^RESULT OK' "$WORK/lua.log"; then
    echo "$check_name: FAILED (ardour7-lua exit $rc)" >&2
    exit 1
  fi
  echo "$check_name: OK"
}
