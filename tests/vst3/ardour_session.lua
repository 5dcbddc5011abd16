-- Run by ardour_session.sh in Ardour's headless Lua session tool: Quorvale in a real host, end to end.
-- A session on the Dummy backend (a sine on every capture port) gets a stereo track with the plug-in; the
-- parameters the host shows are checked, set, automated and heard on the track meter; the factory presets are
-- listed and one is loaded, then a preset file holding the component state alone; the session is saved,
-- closed and reopened, and the values come back through the plug-in's own state.
-- Usage: ardour7-lua ardour_session.lua WORKDIR
io.stdout:setvbuf("line")

local work = assert(arg and arg[1], "usage: ardour_session.lua WORKDIR")
local kUid = "F2AEE70D00DE4F4E4876726371766C65"
local passed, failures = 0, 0

local function check(ok, what)
  if ok then
    print("ok: " .. what)
    passed = passed + 1
  else
    print("FAIL: " .. what)
    failures = failures + 1
  end
end

local function near(a, b, tolerance)
  return a ~= nil and b ~= nil and math.abs(a - b) <= tolerance
end

-- What Ardour shows, in order: the host bypass parameter first, then every automatable parameter. The four
-- that are never automated ("#Bands", "BandLink", "Advanced", "ExtSC") and the program change are not shown.
local kShownNames = {
  "Bypass", "LMXovr", "MHXovr", "L-Width", "M-Width", "H-Width", "L-Width Out", "M-Width Out",
  "H-Width Out", "L-Limiter", "M-Limiter", "H-Limiter", "L-Release", "M-Release", "H-Release", "L-Ratio",
  "M-Ratio", "H-Ratio", "L-Offset", "M-Offset", "H-Offset", "L-Solo", "M-Solo", "H-Solo", "L-Trim",
  "M-Trim", "H-Trim", "Bypass", "B-Mono", "Bass Mono", "Cmeter", "Norm/Delta", "Output", "IO Trim",
}

local function descriptor(plug, i)
  local _, refs = plug:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
  return refs[2]
end

local function param_index(plug, name)
  for i = 0, plug:parameter_count() - 1 do
    if descriptor(plug, i).label == name then return i end
  end
  error("no parameter " .. name)
end

local function control(insert, i)
  return insert:to_automatable():automation_control(
    Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, i), false)
end

local function set(insert, i, value)
  control(insert, i):set_value(value, PBD.GroupControlDisposition.NoGroup)
end

-- The loudest channel's peak (dBFS) over a fresh stretch of processing, after settling.
local function track_peak(track)
  sleep(0.3)
  local meter = track:peak_meter()
  meter:reset_max()
  sleep(0.4)
  return math.max(meter:meter_level(0, ARDOUR.MeterType.MeterMaxPeak),
                  meter:meter_level(1, ARDOUR.MeterType.MeterMaxPeak))
end

local function quorvale_on(track)
  local processor = track:nth_plugin(0)
  if processor:isnil() then error("no plug-in on the track") end
  local insert = processor:to_insert()
  return insert, insert:plugin(0)
end

-- Same sine into both inputs, so that the level the meter reads is steady whatever the width does.
local function feed_and_monitor(track)
  for c = 0, 1 do
    local port = track:input():audio(c)
    port:disconnect_all()
    port:connect("system:capture_1")
  end
  track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
end

local function check_processing(track, insert, plug, label)
  local ioTrim = param_index(plug, "IO Trim")
  local level = track_peak(track)
  check(level > -40 and level < 0, label .. ": the track plays the sine through the plug-in (" .. level .. " dBFS)")
  set(insert, ioTrim, -5)
  local trimmed = track_peak(track)
  check(near(level - trimmed, 5, 0.3), label .. ": IO Trim -5 dB lowers the output by 5 dB (" .. level - trimmed .. ")")
  set(insert, ioTrim, 0)
  return level
end

-- Session objects held by Lua past close_session() hang Ardour's teardown: each phase keeps them in its own
-- locals, which are collected before the session closes.
local function in_session(phase)
  phase()
  collectgarbage()
  close_session()
end

local function add_quorvale()
  local track = Session:new_audio_track(2, 2, nil, 1, "Stereo", ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, true, false):front()
  local processor = ARDOUR.LuaAPI.new_plugin(Session, "Quorvale", ARDOUR.PluginType.VST3, "")
  if processor:isnil() then error("Ardour does not know the VST 3 plug-in Quorvale") end
  if track:add_processor_by_index(processor, 0, nil, true) ~= 0 then error("cannot add the plug-in") end
  return track, processor
end

local sessionDir = work .. "/session"
local mWidth, mLimiter, lOffset

-- A new session: the plug-in as the host sees it, set through the host's API, processing.
local function new_session()
  local track, processor = add_quorvale()
  local insert, plug = quorvale_on(track)
  check(plug:unique_id() == kUid and plug:maker() == "Halvercon", "unique ID and vendor")
  check(insert:input_streams():n_audio() == 2 and insert:output_streams():n_audio() == 2, "stereo in and out")

  local names = {}
  for i = 0, plug:parameter_count() - 1 do names[#names + 1] = descriptor(plug, i).label end
  check(table.concat(names, "|") == table.concat(kShownNames, "|"),
        "parameters shown: " .. plug:parameter_count() .. " (" .. table.concat(names, ", ") .. ")")
  mWidth = param_index(plug, "M-Width")
  mLimiter = param_index(plug, "M-Limiter")
  lOffset = param_index(plug, "L-Offset")
  local d = descriptor(plug, mWidth)
  check(d.lower == 0 and d.upper == 200 and d.normal == 100, "M-Width runs 0..200 %, default 100 %")
  check(insert:signal_latency() == 500, "latency at 48 kHz: " .. insert:signal_latency())

  feed_and_monitor(track)
  check_processing(track, insert, plug, "new session")

  -- A continuous value, an enumerated one and one off the 1 % grid.
  check(ARDOUR.LuaAPI.set_processor_param(processor, mWidth, 150), "M-Width set to 150 %")
  set(insert, mLimiter, 1)
  set(insert, lOffset, 4.5)
  sleep(0.2)
  check(control(insert, mWidth):get_value() == 150, "M-Width reads 150 %")
  check(control(insert, mLimiter):get_value() == 1, "M-Limiter reads Out")
  check(near(control(insert, lOffset):get_value(), 4.5, 1e-5), "L-Offset reads 4.5 dB")
  check(Session:save_state("", false, false, false, false, false) == 0, "session saved")
end

-- A preset file as other hosts write it: the plug-in's component state alone (chunk "Comp"), in the folder
-- where Ardour looks for the user's presets. Ardour loads it with setState and then asks the controller to
-- follow (setComponentState); it reads the values again only when that succeeds.
local kComponentPreset = "Component Only"
local kDefaults = {0, 0, 300, 3000, 100, 100, 100, 0, 0, 0, 0, 0, 0, 0.5, 0.5, 0.5, 10, 10, 10, 0, 0, 0, 0, 0,
                   0, 0, 0, 0, 0, 90, 0, 0, 0, 0, 0, 0, 0}

local function write_component_preset()
  local values = {}
  for i, v in ipairs(kDefaults) do values[i] = v end
  values[5], values[6] = 70, 130 -- L-Width, M-Width
  local state = {}
  for _, v in ipairs(values) do state[#state + 1] = string.pack("<d", v) end
  state[#state + 1] = string.pack("<i4", 0) -- the host bypass
  local comp = table.concat(state)
  local headerSize = 48
  local dir = os.getenv("HOME") .. "/.vst3/presets/Halvercon/Quorvale"
  assert(os.execute("mkdir -p '" .. dir .. "'"), "cannot make " .. dir)
  local file = assert(io.open(dir .. "/" .. kComponentPreset .. ".vstpreset", "wb"))
  file:write("VST3", string.pack("<i4", 1), kUid, string.pack("<i8", headerSize + #comp), comp,
             "List", string.pack("<i4", 1), "Comp", string.pack("<i8i8", headerSize, #comp))
  file:close()
end

local function component_preset(insert, plug)
  local record = plug:preset_by_label(kComponentPreset)
  if not record then
    check(false, "Ardour finds the preset file " .. kComponentPreset)
    return
  end
  print("loading the preset file " .. kComponentPreset .. " through Ardour's preset API")
  check(plug:load_preset(record), kComponentPreset .. " loaded")
  sleep(0.2)
  local lW = control(insert, param_index(plug, "L-Width")):get_value()
  local mW = control(insert, param_index(plug, "M-Width")):get_value()
  check(lW == 70 and mW == 130, "after the preset file Ardour reads L-Width " .. lW .. " %, M-Width " .. mW .. " %")
end

-- The factory presets as Ardour lists them (its record of factory program i has the URI
-- "VST3-P:<class ID>:<i, four digits>"), and one loaded through its preset API. Ardour holds a lock while it sets
-- the program change and takes it again when the plug-in asks for a restart from inside that call: a hang
-- here ends in the shell script's time-out.
local kPresetNames = {
  "Default", "Safe Track", "2-Band Safe", "3-Band Safe", "Vinyl Prep", "WideNSolid", "Max Wide", "Soft3Boost",
  "ExtSC Mod",
}

local function factory_presets()
  local track = add_quorvale()
  local insert, plug = quorvale_on(track)
  local labels = {}
  for i = 0, #kPresetNames do -- one past the last: there is none
    local record = plug:preset_by_uri(string.format("VST3-P:%s:%04d", kUid, i))
    if record then labels[#labels + 1] = record.label end
  end
  check(table.concat(labels, "|") == table.concat(kPresetNames, "|"),
        "factory presets listed by name: " .. table.concat(labels, ", "))

  local vinyl = plug:preset_by_label("Vinyl Prep")
  if not vinyl then
    check(false, "Ardour finds the preset Vinyl Prep by its name")
    return
  end
  print("loading Vinyl Prep through Ardour's preset API")
  check(plug:load_preset(vinyl), "Vinyl Prep loaded")
  check(plug:last_preset().label == "Vinyl Prep", "Ardour's last preset: " .. plug:last_preset().label)
  -- The values reach Ardour with the next processing cycle.
  sleep(0.2)
  local mW = control(insert, param_index(plug, "M-Width")):get_value()
  local lW = control(insert, param_index(plug, "L-Width")):get_value()
  local bassMono = control(insert, param_index(plug, "B-Mono")):get_value()
  check(mW == 150, "after Vinyl Prep Ardour reads M-Width " .. mW .. " %")
  check(lW == 50, "after Vinyl Prep Ardour reads L-Width " .. lW .. " %")
  check(near(bassMono, 300, 1e-3), "after Vinyl Prep Ardour reads B-Mono " .. bassMono .. " Hz")
  component_preset(insert, plug)
end

-- Ardour keeps a copy of every shown value beside the plug-in's state chunk. Change the copy of M-Width to
-- 120 %: only the plug-in's own state can bring 150 % back.
local function alter_host_copy()
  local file = sessionDir .. "/quorvale.ardour"
  local xml = assert(io.open(file)):read("a")
  check(xml:find("<chunk>", 1, true) ~= nil, "the session holds the plug-in's state chunk")
  local ports, controllables
  xml, ports = xml:gsub('(<Port id="5" value=")150("/>)', "%1120%2")
  xml, controllables = xml:gsub('(<Controllable name="M%-Width"[^>]- value=")150(")', "%1120%2")
  check(ports == 1 and controllables == 1, "host's copy of M-Width changed to 120 %")
  local out = assert(io.open(file, "w"))
  out:write(xml)
  out:close()
end

-- The reopened session: the values back, processing, automation while the transport rolls.
local function reopened_session()
  local track = Session:route_by_name("Stereo")
  local insert, plug = quorvale_on(track)
  check(plug:name() == "Quorvale" and plug:unique_id() == kUid, "the plug-in is back after reopening")
  check(control(insert, mWidth):get_value() == 150, "M-Width restored: " .. control(insert, mWidth):get_value())
  check(control(insert, mLimiter):get_value() == 1, "M-Limiter restored: " .. control(insert, mLimiter):get_value())
  check(near(control(insert, lOffset):get_value(), 4.5, 1e-5),
        "L-Offset restored: " .. control(insert, lOffset):get_value())
  check(insert:signal_latency() == 500, "latency after reopening: " .. insert:signal_latency())

  feed_and_monitor(track)
  local level = check_processing(track, insert, plug, "reopened session")

  local ioTrim = control(insert, param_index(plug, "IO Trim"))
  local list = ioTrim:alist()
  list:add(Temporal.timepos_t(0), -5, false, true)
  list:add(Temporal.timepos_t(48000 * 600), -5, false, true)
  ioTrim:set_automation_state(ARDOUR.AutoState.Play)
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  local automated = track_peak(track)
  check(Session:transport_rolling(), "transport rolls")
  check(ioTrim:get_value() == -5, "IO Trim follows its automation: " .. ioTrim:get_value())
  check(near(level - automated, 5, 0.3),
        "automated IO Trim lowers the output by 5 dB (" .. level - automated .. ")")
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  sleep(0.2)
end

write_component_preset()
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_device_name("Sine Wave")

for _, rate in ipairs({44100, 96000}) do
  assert(create_session(work .. "/session" .. rate, "rate", rate), "cannot create a session at " .. rate)
  in_session(function()
    local _, processor = add_quorvale()
    local expected = rate == 96000 and 1000 or 500
    local latency = processor:to_insert():signal_latency()
    check(latency == expected, "latency at " .. rate .. " Hz: " .. latency)
  end)
end

assert(create_session(work .. "/presets", "presets", 48000), "cannot create a session for the presets")
in_session(factory_presets)

assert(create_session(sessionDir, "quorvale", 48000), "cannot create a session")
in_session(new_session)
alter_host_copy()
assert(load_session(sessionDir, "quorvale"), "cannot reopen the session")
in_session(reopened_session)

print(string.format("%d passed, %d failed", passed, failures))
if failures > 0 then os.exit(1) end
