-- Run by ardour_export.sh in Ardour's headless Lua session tool: one export through Quorvale. A new session on
-- the Dummy backend (48 kHz, a sine on every capture port) gets a stereo track holding the plug-in and renders
-- two seconds to a WAV file; the session then closes. A host crash fails the calling script.
-- Usage: ardour7-lua ardour_export.lua WORKDIR
io.stdout:setvbuf("line")

local work = assert(arg and arg[1], "usage: ardour_export.lua WORKDIR")
local kRate = 48000
local kWavPreset = "75969a1c-3133-4694-864b-a1fa50e43348" -- Ardour's "WAV @ session-rate"

AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_device_name("Sine Wave")
assert(create_session(work .. "/session", "export", kRate), "cannot create a session")

-- Session objects held by Lua past close_session() hang Ardour's teardown: they live in this function only.
local function export()
  local track = Session:new_audio_track(2, 2, nil, 1, "Stereo", ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, true, false):front()
  local processor = ARDOUR.LuaAPI.new_plugin(Session, "Quorvale", ARDOUR.PluginType.VST3, "")
  if processor:isnil() then error("Ardour does not know the VST 3 plug-in Quorvale") end
  if track:add_processor_by_index(processor, 0, nil, true) ~= 0 then error("cannot add the plug-in") end
  for c = 0, 1 do
    local port = track:input():audio(c)
    port:disconnect_all()
    port:connect("system:capture_" .. (c + 1))
  end
  track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)

  local render = Session:simple_export()
  render:set_preset(kWavPreset)
  render:set_folder(work)
  render:set_name("render")
  render:set_range(0, 2 * kRate)
  assert(render:run_export(), "the export failed")
end

export()
collectgarbage()
close_session()
print("exported and closed")
