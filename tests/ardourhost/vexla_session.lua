-- Plays Vexla on a MIDI track of a new headless session through a list of transport scenarios and
-- writes what it sends.
-- Environment: VEXLA_SESSION_DIR (a new folder), VEXLA_PLUGIN_TYPE ("LV2" or "VST3"),
-- VEXLA_PLUGIN_ID (LV2 URI or VST3 name), VEXLA_GO_FILE (the scenarios start once it exists),
-- VEXLA_SCENARIO_FILE, VEXLA_OUTPUT_FILE; VEXLA_BLOCK_SIZE (samples, 1024 unless set).
--
-- The scenario file has one scenario a line, "<name>|<step>;<step>;...". Steps: "roll", "stop",
-- "locate <sample>", "wait <seconds>", "tempo <bpm> <sample>" (a tempo marker; at sample 0 the
-- session's tempo), "ramp <bpm> <bpm> <sample> <sample>" (a tempo ramp between two markers),
-- "meter <beats> <unit> <sample>" (a meter marker), "bypass", "unbypass" (Ardour's bypass of the
-- plug-in), "deactivate", "activate", "loop" (plays the loop range, samples 24,000 to 120,000,
-- until "unloop"). After each scenario the transport stops, every tempo marker goes back to 120
-- and every meter to 4/4.
--
-- The output file has, for each scenario, in order:
--   scenario <name>
--   beats <sample of beat 0> <sample of beat 1> ...   Ardour's beats, at the start and after
--                                                     each tempo step
--   step <step> <transport sample>                    after each step but waits, as it took place
--   event <sample> <status> <data 1> <data 2> <rolling>   what Vexla sent, at session samples
local function env (name)
	local value = os.getenv (name)
	assert (value, name .. " is not set")
	return value
end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
assert (backend, "no dummy backend")
AudioEngine:set_device_name ("Silence")
AudioEngine:set_sample_rate (48000)
AudioEngine:set_buffer_size (tonumber (os.getenv ("VEXLA_BLOCK_SIZE") or "1024"))
assert (create_session (env ("VEXLA_SESSION_DIR"), "vexla", 48000), "no session")

-- The loop range, 1.0 to 5.0 beats at 120 BPM. Lua can add a range but not make it the loop:
-- the session is saved with the range, which its file then names the loop, and loaded again.
local session_dir = env ("VEXLA_SESSION_DIR")
Session:locations ():add_range (Temporal.timepos_t (24000), Temporal.timepos_t (120000))
Session:save_state ("", false, false, false, false, false)
close_session ()
local session_file = session_dir .. "/vexla.ardour"
local saved = assert (io.open (session_file, "r")):read ("a")
local looped, count = saved:gsub ('flags="IsRangeMarker"', 'flags="IsAutoLoop"')
assert (count == 1, "no loop range in the session file")
assert (io.open (session_file, "w")):write (looped):close ()
assert (load_session (session_dir, "vexla"), "the session did not load again")

local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
local tracks = Session:new_midi_track (midi, midi, false, ARDOUR.PluginInfo (), nil, nil, 1, "Drums",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
local track = tracks:front ()
assert (track, "no track")

local types = { LV2 = ARDOUR.PluginType.LV2, VST3 = ARDOUR.PluginType.VST3, Lua = ARDOUR.PluginType.Lua }
local plugin_type = env ("VEXLA_PLUGIN_TYPE")
local vexla = nil
if plugin_type ~= "none" then
	vexla = ARDOUR.LuaAPI.new_plugin (Session, env ("VEXLA_PLUGIN_ID"), types[plugin_type], "")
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

local out = assert (io.open (env ("VEXLA_OUTPUT_FILE"), "w"))
local shmem = logger:to_insert ():plugin (0):to_luaproc ():shmem ()
local written = 0

-- The events the logger kept since the last call.
local function write_events ()
	local count = shmem:atomic_get_int (0)
	local events = shmem:to_int (1):array ()
	for i = written, count - 1 do
		out:write (string.format ("event %d %d %d %d %d\n", events[i * 5 + 1], events[i * 5 + 2], events[i * 5 + 3],
			events[i * 5 + 4], events[i * 5 + 5]))
	end
	written = count
end

local function write_beats ()
	local line = "beats"
	for beat = 0, 127 do
		line = line .. " " .. Temporal.timepos_t.from_ticks (Temporal.ticks_per_beat * beat):samples ()
	end
	out:write (line .. "\n")
end

-- Markers are put back by their place in beats, which a ramp before them does not move.
local markers = {}
local function ticks_at (sample)
	return Temporal.timepos_t (tonumber (sample)):ticks ()
end

local function set_tempo (bpm, position)
	local map = Temporal.TempoMap.fetch_writable ()
	map:set_tempo (Temporal.Tempo (bpm, bpm, 4), position)
	Temporal.TempoMap.update (map)
end

-- Lua cannot ramp the point a map lookup returns (it is const): the end point is set first, then
-- the start point, whose returned point is then ramped towards it.
local function set_ramp (from_bpm, to_bpm, from_sample, to_sample)
	local map = Temporal.TempoMap.fetch_writable ()
	map:set_tempo (Temporal.Tempo (to_bpm, to_bpm, 4), Temporal.timepos_t (to_sample))
	local start = map:set_tempo (Temporal.Tempo (from_bpm, from_bpm, 4), Temporal.timepos_t (from_sample))
	assert (map:set_ramped (start, true), "the ramp was refused")
	Temporal.TempoMap.update (map)
end

local meters = {}
local function set_meter (beats, unit, position)
	local map = Temporal.TempoMap.fetch_writable ()
	map:set_meter (Temporal.Meter (beats, unit), position)
	Temporal.TempoMap.update (map)
end

local function locate (sample)
	Session:request_locate (sample, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (300000)
end

local function stop ()
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (500000)
end

local actions = {
	roll = function () Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI) end,
	stop = stop,
	locate = function (sample) locate (tonumber (sample)) end,
	wait = function (seconds) ARDOUR.LuaAPI.usleep (math.floor (tonumber (seconds) * 1000000)) end,
	tempo = function (bpm, sample)
		markers[#markers + 1] = ticks_at (sample)
		set_tempo (tonumber (bpm), Temporal.timepos_t (tonumber (sample)))
	end,
	ramp = function (from_bpm, to_bpm, from_sample, to_sample)
		markers[#markers + 1] = ticks_at (from_sample)
		markers[#markers + 1] = ticks_at (to_sample)
		set_ramp (tonumber (from_bpm), tonumber (to_bpm), tonumber (from_sample), tonumber (to_sample))
	end,
	meter = function (beats, unit, sample)
		meters[#meters + 1] = ticks_at (sample)
		set_meter (tonumber (beats), tonumber (unit), Temporal.timepos_t (tonumber (sample)))
	end,
	bypass = function () vexla:to_insert ():enable (false) end,
	unbypass = function () vexla:to_insert ():enable (true) end,
	loop = function () Session:request_play_loop (true, true) end,
	unloop = function () Session:request_play_loop (false, false) end,
	deactivate = function () vexla:deactivate () end,
	activate = function () vexla:activate () end,
}

for line in io.lines (env ("VEXLA_SCENARIO_FILE")) do
	local name, steps = line:match ("^([^|]+)|(.*)$")
	if name then
		out:write ("scenario " .. name .. "\n")
		write_beats ()
		for step in steps:gmatch ("[^;]+") do
			local words = {}
			for word in step:gmatch ("%S+") do words[#words + 1] = word end
			local action = assert (actions[words[1]], "no step " .. words[1])
			action (table.unpack (words, 2))
			if words[1] ~= "wait" then
				out:write (string.format ("step %s %d\n", step, Session:transport_sample ()))
			end
			if words[1] == "tempo" or words[1] == "ramp" then write_beats () end
		end
		stop ()
		if vexla then
			vexla:to_insert ():enable (true)
			vexla:activate ()
		end
		write_events ()
		-- Every marker back at 120 BPM and in 4/4: the next scenario starts on a plain map.
		set_tempo (120, Temporal.timepos_t (0))
		for _, ticks in ipairs (markers) do set_tempo (120, Temporal.timepos_t.from_ticks (ticks)) end
		markers = {}
		for _, ticks in ipairs (meters) do set_meter (4, 4, Temporal.timepos_t.from_ticks (ticks)) end
		meters = {}
		locate (0)
		out:flush ()
	end
end

out:close ()
close_session ()
print ("done")
