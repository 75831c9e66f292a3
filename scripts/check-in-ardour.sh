#!/usr/bin/env bash
# Manual check: load ~/.vst/qorv.so in Ardour 7 (headless ardour7-lua, dummy
# audio backend), list the plug-in and its parameters as Ardour reports them,
# run sine tones through it and print the measured gain.
# Needs the Debian package "ardour" (Ardour 7). Not for CI.
# Usage: scripts/check-in-ardour.sh [path/to/qorv.so]   (default ~/.vst/qorv.so)
set -euo pipefail

. "$(dirname "$0")/ardour/env.sh" check-in-ardour vst "${1:-}"
trap 'rm -rf "$WORK"' EXIT

# Lua DSP helpers: a sine generator (before the plug-in) and an RMS meter
# (after it) that publishes per-channel RMS over 0.5 s windows in shared memory.
ardour_install_meter 2 "0.5 s"
cat > "$WORK/config/ardour7/scripts/qorv_check_sine.lua" <<'EOF'
ardour { ["type"] = "dsp", name = "QORV Check Sine", category = "Utility", license = "MIT", author = "qorv", description = "sine generator, amplitude 0.5" }
function dsp_ioconfig () return { { audio_in = 1, audio_out = 1 } } end
function dsp_params () return { { ["type"] = "input", name = "Freq", min = 1, max = 24000, default = 1000 } } end
local sr = 48000
local ph = 0
function dsp_init (rate) sr = rate end
function dsp_run (ins, outs, n_samples)
  local w = 2 * math.pi * CtrlPorts:array ()[1] / sr
  local a = outs[1]:array ()
  for i = 1, n_samples do
    a[i] = 0.5 * math.sin (ph)
    ph = ph + w
    if ph > 2 * math.pi then ph = ph - 2 * math.pi end
  end
end
EOF

ardour_write_check <<'EOF'
local NAME = "1-st order high-pass"
open_session ("qorv-check")
local rate = Session:nominal_sample_rate ()
print ("host: Ardour (ardour7-lua), backend None (Dummy), engine running=" .. tostring (AudioEngine:running ()) .. " rate=" .. rate)

local listed = false
for pi in ARDOUR.LuaAPI.list_plugins ():iter () do
  if pi.type == ARDOUR.PluginType.LXVST then
    print (string.format ("listed LXVST: name=%q creator=%q category=%q unique_id=%s audio in=%d out=%d path=%s",
      pi.name, pi.creator, pi.category, pi.unique_id, pi.n_inputs:n_audio (), pi.n_outputs:n_audio (), pi.path))
    if pi.name == NAME then listed = true end
  end
end
check (listed, "Ardour lists '" .. NAME .. "' as an LXVST plug-in")
if not listed then finish () end

local route, gen, hp, met = source_plugin_meter ("QORV Check Sine", NAME, ARDOUR.PluginType.LXVST,
                                                "Ardour instantiates the plug-in")
local chain = {}
local i = 0
while true do
  local p = route:nth_processor (i)
  if p:isnil () then break end
  chain[#chain + 1] = p:display_name ()
  i = i + 1
end
print ("processor chain: " .. table.concat (chain, " -> "))

local plug = hp:to_insert ():plugin (0)
print (string.format ("plugin: name=%q label=%q maker=%q parameters=%d", plug:name (), plug:label (), plug:maker (), plug:parameter_count ()))
check (plug:parameter_count () == 2, "two parameters")
local labels = {}
for j = 0, plug:parameter_count () - 1 do
  local _, t = plug:get_parameter_descriptor (j, ARDOUR.ParameterDescriptor ())
  local pd = t[2]
  local ok
  local v = ARDOUR.LuaAPI.get_processor_param (hp, j, ok)
  labels[j] = pd.label
  print (string.format ("param %d: label=%q value=%.6f range=[%g, %g] default=%g", j, pd.label, v, pd.lower, pd.upper, pd.normal))
end
-- The plug-in reports parameter names of at most 7 characters, so Ardour
-- shows "Frequency" as "Frequen".
check (labels[0] == "State", "parameter 0 is named State")
check (#labels[1] >= 7 and string.sub ("Frequency", 1, #labels[1]) == labels[1],
       "parameter 1 is named Frequency (as shown by Ardour: '" .. labels[1] .. "')")

local shm = met:to_insert ():plugin (0):to_luaproc ():shmem ():to_float (0):array ()
local function measure (freq)
  ARDOUR.LuaAPI.set_processor_param (gen, 0, freq)
  -- skip the window in progress (contains the change), take the next one
  local c0 = shm[3]
  local t = 0
  while shm[3] < c0 + 2 do
    ARDOUR.LuaAPI.usleep (20000)
    t = t + 1
    if t > 500 then error ("no audio processed (engine stalled?)") end
  end
  local ref = 0.5 / math.sqrt (2)
  return 20 * math.log (shm[1] / ref, 10), 20 * math.log (shm[2] / ref, 10)
end
local function cutoff_hz (host_value)
  local units = 20 + host_value * 19980
  return (units - 20) ^ 2 / 19980 + 20
end
local function expect_db (f, fc) -- ideal analog first-order high-pass
  local r = f / fc
  return 20 * math.log (r / math.sqrt (1 + r * r), 10)
end
local function run_tones (tag, fc, tones, tol)
  for _, f in ipairs (tones) do
    local l, r = measure (f)
    local e = fc and expect_db (f, fc) or 0
    print (string.format ("%s: tone %7.1f Hz -> out1 %7.2f dB, out2 %7.2f dB (ideal %7.2f dB)", tag, f, l, r, e))
    check (math.abs (l - e) <= tol and math.abs (r - e) <= tol, string.format ("%s %g Hz within %.1f dB of ideal", tag, f, tol))
  end
end

local ok
local fc = cutoff_hz (ARDOUR.LuaAPI.get_processor_param (hp, 1, ok))
print (string.format ("default cutoff (from host value): %.1f Hz", fc))
run_tones ("default", fc, { 20, 130, 1000, 10000 }, 1.0)

local v1k = math.sqrt ((1000 - 20) * 19980) / 19980
ARDOUR.LuaAPI.set_processor_param (hp, 1, v1k)
local back = ARDOUR.LuaAPI.get_processor_param (hp, 1, ok)
print (string.format ("set Frequency host value %.6f, read back %.6f (cutoff %.1f Hz)", v1k, back, cutoff_hz (back)))
check (math.abs (back - v1k) < 1e-4, "Frequency value reads back")
run_tones ("fc=1k", cutoff_hz (back), { 100, 1000, 10000 }, 1.0)

ARDOUR.LuaAPI.set_processor_param (hp, 0, 0)
print (string.format ("set State 0, read back %g", ARDOUR.LuaAPI.get_processor_param (hp, 0, ok)))
run_tones ("State off", nil, { 20, 100 }, 0.5)
ARDOUR.LuaAPI.set_processor_param (hp, 0, 1)
print (string.format ("set State 1, read back %g", ARDOUR.LuaAPI.get_processor_param (hp, 0, ok)))
run_tones ("State on", cutoff_hz (back), { 100 }, 1.0)
finish ()
EOF

echo "== ardour-vst-scanner $PLUGIN_SO"
"$SCANNER" -f "$PLUGIN_SO"
echo "== scanner cache"
cat "$XDG_CACHE_HOME"/ardour7/vst/*.v2i
echo
echo "== ardour7-lua"
ardour_run_check 300
