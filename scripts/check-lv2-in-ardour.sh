#!/usr/bin/env bash
# Manual check: load the LV2 plug-in (default ~/.lv2/qorv.lv2, as scripts/run.sh installs it) in
# Ardour 7 by its URI (headless ardour7-lua, dummy audio backend), list it and its ports as Ardour
# reports them, render a sine sweep through it and measure how much of the sweep's low end and high end
# comes through, switched on and off. Needs the Debian package "ardour" (Ardour 7). Not for CI.
# Usage: scripts/check-lv2-in-ardour.sh [path/to/qorv.lv2]
set -euo pipefail

. "$(dirname "$0")/ardour/env.sh" check-lv2-in-ardour lv2 "${1:-}"
trap 'rm -rf "$WORK"' EXIT

# Lua DSP helpers: a sine sweep (before the plug-in), 20 Hz to 20 kHz in 8 s on a logarithmic scale,
# publishing its frequency; and an RMS meter (after it) publishing each channel's RMS over 20 ms.
ardour_install_meter 50 "20 ms"
cat > "$XDG_CONFIG_HOME/ardour7/scripts/qorv_check_sweep.lua" <<'EOF'
ardour { ["type"] = "dsp", name = "QORV Check Sweep", category = "Utility", license = "MIT", author = "qorv", description = "logarithmic sine sweep, amplitude 0.5, frequency in shmem" }
function dsp_ioconfig () return { { audio_in = 1, audio_out = 1 } } end
local sr = 48000
local ph = 0
local t = 0
function dsp_init (rate) sr = rate self:shmem ():allocate (2) self:shmem ():clear () end
function dsp_run (ins, outs, n_samples)
  local shm = self:shmem ():to_float (0):array ()
  local a = outs[1]:array ()
  local f = 20
  for i = 1, n_samples do
    f = 20 * 1000 ^ ((t % (8 * sr)) / (8 * sr))
    a[i] = 0.5 * math.sin (ph)
    ph = ph + 2 * math.pi * f / sr
    if ph > 2 * math.pi then ph = ph - 2 * math.pi end
    t = t + 1
  end
  shm[1] = f
  shm[2] = shm[2] + 1
end
EOF

ardour_write_check <<'EOF'
local URI = "https://qorv.example/plugins/highpass"
local NAME = "1-st order high-pass"
open_session ("qorv-check-lv2")
print ("host: Ardour (ardour7-lua), backend None (Dummy), rate=" .. Session:nominal_sample_rate ())

local listed = false
for pi in ARDOUR.LuaAPI.list_plugins ():iter () do
  if pi.type == ARDOUR.PluginType.LV2 and pi.unique_id == URI then
    print (string.format ("listed LV2: name=%q creator=%q category=%q uri=%s audio in=%d out=%d",
      pi.name, pi.creator, pi.category, pi.unique_id, pi.n_inputs:n_audio (), pi.n_outputs:n_audio ()))
    listed = pi.name == NAME
  end
end
check (listed, "Ardour lists " .. URI .. " as the LV2 plug-in '" .. NAME .. "'")
if not listed then finish () end

local _, gen, hp, met = source_plugin_meter ("QORV Check Sweep", URI, ARDOUR.PluginType.LV2,
                                            "Ardour instantiates the plug-in by its URI")

local plug = hp:to_insert ():plugin (0)
print (string.format ("plugin: name=%q maker=%q parameters=%d", plug:name (), plug:maker (), plug:parameter_count ()))
-- Ardour numbers the ports here; its processor parameters (set_processor_param) count the control
-- inputs alone: 0 the switch, 1 the cutoff.
local controls = {}
for j = 0, plug:parameter_count () - 1 do
  if plug:parameter_is_control (j) and plug:parameter_is_input (j) then
    local _, t = plug:get_parameter_descriptor (j, ARDOUR.ParameterDescriptor ())
    local pd = t[2]
    controls[#controls + 1] = pd.label
    print (string.format ("control port %d: label=%q range=[%g, %g] default=%g toggled=%s logarithmic=%s",
      j, pd.label, pd.lower, pd.upper, pd.normal, tostring (pd.toggled), tostring (pd.logarithmic)))
  end
end
check (#controls == 2 and controls[1] == "Filter" and controls[2] == "Cutoff frequency",
       "two controls: Filter and Cutoff frequency")

local gshm = gen:to_insert ():plugin (0):to_luaproc ():shmem ():to_float (0):array ()
local mshm = met:to_insert ():plugin (0):to_luaproc ():shmem ():to_float (0):array ()
-- One pass of the sweep: the level (dB re the sweep's own) of each 20 ms window, by the sweep's
-- frequency at that moment; a change of the controls settles for a window first.
local function sweep ()
  local levels = {}
  local ref = 0.5 / math.sqrt (2)
  local w = mshm[3] + 1
  local start = nil
  local tries = 0
  while true do
    while mshm[3] < w do
      ARDOUR.LuaAPI.usleep (2000)
      tries = tries + 1
      if tries > 20000 then error ("no audio processed (engine stalled?)") end
    end
    w = mshm[3] + 1
    local f = gshm[1]
    if start == nil then start = f end
    if #levels > 20 and f < start then break end
    levels[#levels + 1] = { f, 20 * math.log (math.max (mshm[1], 1e-9) / ref, 10), 20 * math.log (math.max (mshm[2], 1e-9) / ref, 10) }
  end
  return levels
end
local function band (levels, low, high)
  local sum, n, worst = 0, 0, -1e9
  for _, l in ipairs (levels) do
    if l[1] >= low and l[1] < high then sum = sum + l[2] n = n + 1 worst = math.max (worst, math.abs (l[2] - l[3])) end
  end
  return n > 0 and sum / n or 0, n, worst
end
local function report (tag, levels)
  for _, b in ipairs ({ { 20, 50 }, { 50, 100 }, { 100, 200 }, { 200, 1000 }, { 1000, 5000 }, { 5000, 18000 } }) do
    local db, n, apart = band (levels, b[1], b[2])
    print (string.format ("%s: %5d-%5d Hz: out1 %7.2f dB over %d windows (out2 within %.3f dB)", tag, b[1], b[2], db, n, apart))
  end
end

-- A sweep starting at the bottom: wait for it to wrap.
local function at_start ()
  local last = gshm[1]
  while true do
    ARDOUR.LuaAPI.usleep (5000)
    if gshm[1] < last then return end
    last = gshm[1]
  end
end

at_start ()
local on = sweep ()
report ("default (about 130 Hz)", on)
local low, _, apart = band (on, 20, 50)
local high = band (on, 1000, 18000)
check (low < -8, string.format ("the low end (20-50 Hz) is attenuated: %.1f dB", low))
check (math.abs (high) < 0.5, string.format ("the high end (1-18 kHz) passes: %.2f dB", high))
check (apart < 0.01, "both outputs carry the same signal")

ARDOUR.LuaAPI.set_processor_param (hp, 1, 1000)
at_start ()
local thousand = sweep ()
report ("cutoff 1000 Hz", thousand)
local mid = band (thousand, 200, 400)
check (mid < -7, string.format ("with the cutoff at 1000 Hz, 200-400 Hz is attenuated: %.1f dB", mid))

ARDOUR.LuaAPI.set_processor_param (hp, 0, 0)
at_start ()
local off = sweep ()
report ("State off", off)
local offLow = band (off, 20, 50)
check (math.abs (offLow) < 0.5, string.format ("switched off, the low end passes: %.2f dB", offLow))
finish ()
EOF

echo "== ardour7-lua, LV2_PATH=$LV2_PATH"
ardour_run_check 600
