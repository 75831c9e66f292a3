-- The start of every headless Ardour check (scripts/ardour/env.sh puts the check's own Lua after it):
-- PASS/FAIL lines and a RESULT line, a session on the dummy back end, and a bus that runs a Lua
-- source, the plug-in and the meter in that order.
local failures = 0
local function check (ok, what)
  print ((ok and "PASS " or "FAIL ") .. what)
  if not ok then failures = failures + 1 end
end
local function finish ()
  print (string.format ("RESULT %s (%d failure(s))", failures == 0 and "OK" or "FAILED", failures))
  if Session then close_session () end
  os.exit (failures == 0 and 0 or 1)
end

local function open_session (name)
  assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
  assert (create_session (os.getenv ("QORV_SESSION_DIR"), name, 48000), "create_session failed")
end

-- The Lua DSP `source`, then the plug-in `id` of `kind`, then the meter, on a new bus; `made` is the
-- check that says the plug-in was instantiated. Ends the check when any of them is missing.
local function source_plugin_meter (source, id, kind, made)
  local rl = Session:new_audio_route (1, 2, nil, 1, "qorv", ARDOUR.PresentationInfo.Flag.AudioBus, ARDOUR.PresentationInfo.max_order)
  local route = rl:front ()
  local gen = ARDOUR.LuaAPI.new_luaproc (Session, source)
  local hp = ARDOUR.LuaAPI.new_plugin (Session, id, kind, "")
  local met = ARDOUR.LuaAPI.new_luaproc (Session, "QORV Check Meter")
  check (not hp:isnil (), made)
  if hp:isnil () or gen:isnil () or met:isnil () then finish () end
  check (route:add_processor_by_index (gen, 0, nil, true) == 0
     and route:add_processor_by_index (hp, 1, nil, true) == 0
     and route:add_processor_by_index (met, 2, nil, true) == 0, "processors added to a bus")
  return route, gen, hp, met
end

