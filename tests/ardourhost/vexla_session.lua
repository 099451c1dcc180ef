-- Plays Vexla on a MIDI track of a new headless session and writes what it sends.
-- Environment: VEXLA_SESSION_DIR (a new folder), VEXLA_PLUGIN_TYPE ("LV2" or "VST3"),
-- VEXLA_PLUGIN_ID (LV2 URI or VST3 name), VEXLA_GO_FILE (rolls once it exists),
-- VEXLA_ROLL_SECONDS, VEXLA_OUTPUT_FILE (one line an event: sample status data1 data2).
local function env (name)
	local value = os.getenv (name)
	assert (value, name .. " is not set")
	return value
end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
assert (backend, "no dummy backend")
AudioEngine:set_device_name ("Silence")
AudioEngine:set_sample_rate (48000)
AudioEngine:set_buffer_size (1024)
assert (create_session (env ("VEXLA_SESSION_DIR"), "vexla", 48000), "no session")

local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
local tracks = Session:new_midi_track (midi, midi, false, ARDOUR.PluginInfo (), nil, nil, 1, "Drums",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
local track = tracks:front ()
assert (track, "no track")

local types = { LV2 = ARDOUR.PluginType.LV2, VST3 = ARDOUR.PluginType.VST3, Lua = ARDOUR.PluginType.Lua }
local plugin_type = env ("VEXLA_PLUGIN_TYPE")
if plugin_type ~= "none" then
	local vexla = ARDOUR.LuaAPI.new_plugin (Session, env ("VEXLA_PLUGIN_ID"), types[plugin_type], "")
	assert (not vexla:isnil (), "Ardour could not load the plug-in")
	assert (track:add_processor_by_index (vexla, 0, nil, true) == 0, "the plug-in did not go on the track")
end
local logger = ARDOUR.LuaAPI.new_luaproc (Session, "Vexla MIDI Log")
assert (not logger:isnil (), "no logger")
assert (track:add_processor_by_index (logger, plugin_type ~= "none" and 1 or 0, nil, true) == 0, "the logger did not go on the track")
print ("ready")
io.stdout:flush ()

local go = env ("VEXLA_GO_FILE")
while not io.open (go, "r") do ARDOUR.LuaAPI.usleep (50000) end

Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (300000)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (math.floor (tonumber (env ("VEXLA_ROLL_SECONDS")) * 1000000))
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (500000)

local shmem = logger:to_insert ():plugin (0):to_luaproc ():shmem ()
local count = shmem:atomic_get_int (0)
local events = shmem:to_int (1):array ()
local out = assert (io.open (env ("VEXLA_OUTPUT_FILE"), "w"))
for i = 0, count - 1 do
	out:write (string.format ("%d %d %d %d\n", events[i * 4 + 1], events[i * 4 + 2], events[i * 4 + 3], events[i * 4 + 4]))
end
out:close ()
close_session ()
print ("done")
