# Sourced by the manual Ardour checks:  . scripts/ardour/env.sh CHECK-NAME [PLUGIN]
# Finds the plug-in (default ~/.vst/qorv.so) and Ardour 7's tools, and makes a private Ardour setup in
# a fresh folder $WORK: the user's own Ardour configuration is neither read nor changed. Ardour finds
# the plug-in only in its own folder (LXVST_PATH; Ardour 7's default path does not include ~/.vst).
check_name="$1"
PLUGIN_SO="${2:-$HOME/.vst/qorv.so}"
ARDOUR_LIB="${ARDOUR_LIB:-/usr/lib/ardour7}"
SCANNER="$ARDOUR_LIB/ardour-vst-scanner"
LUA_TOOL="${ARDOUR_LUA:-/usr/bin/ardour7-lua}"

ardour_require() {
  local f
  for f in "$@"; do
    [[ -e "$f" ]] || { echo "$check_name: missing $f" >&2; exit 2; }
  done
}
ardour_require "$PLUGIN_SO" "$SCANNER" "$LUA_TOOL"
PLUGIN_SO="$(readlink -f "$PLUGIN_SO")"

WORK="$(mktemp -d "/tmp/qorv-$check_name.XXXXXX")"
export LD_LIBRARY_PATH="$ARDOUR_LIB${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache"
export LXVST_PATH="$(dirname "$PLUGIN_SO")"
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CACHE_HOME"
