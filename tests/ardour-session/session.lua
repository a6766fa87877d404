-- Zelvar in a real Ardour session, driven by Ardour's headless Lua host:
--
--   ardour7-lua session.lua WORK_FOLDER
--
-- builds a session on the Dummy backend with one stereo track carrying a
-- test-signal generator and Zelvar, sets a few of Zelvar's parameters,
-- exports a range of the timeline to a float WAV file, saves and closes
-- the session, loads it again and exports again. Then it checks that
--   * the parameters read back as set, before and after the reload;
--   * the output starts where the latency Zelvar reports says it does;
--   * the export after the reload is sample for sample the first one.
--
-- Ardour must find the plug-in: VST3_PATH names a folder holding
-- Zelvar.vst3, which ardour-vst3-scanner has indexed (the session host
-- reads VST 3 plug-ins from the scanner's cache). The generator
-- "Transport Burst" (transport-burst.lua) and the export format and preset
-- (float-wav.format, float-wav.preset) must be in the user's Ardour
-- configuration folder, under scripts/ and export/. run-session.sh
-- arranges all of this.
--
-- A failed check is reported and the script goes on; at the end any
-- failure raises an error, which ends ardour7-lua with status 1. Anything
-- that makes going on pointless raises it at once.

local work = assert (arg[1], "usage: ardour7-lua session.lua WORK_FOLDER")

local RATE = 48000
local SESSION = "zelvar-session"
local TRACK = "Guitar"
local PLUGIN = "ZelvarV0030"
local GENERATOR = "Transport Burst"
local PRESET = "5d1f3f0a-7c2e-4b8e-9a61-0e3c2a9b7d41" -- float-wav.preset

-- The exported range, a range marker saved with the session, and the
-- timeline sample where the generator's burst starts inside it.
local RANGE_NAME = "Zelvar test range"
local RANGE_START, RANGE_END = 12000, 60000
local ONSET = 36000

-- Zelvar's settings, by parameter name. The parameters with steps take the
-- index of the item ("Quality": Exact, High; "Cab": Cab1 .. Cab8, A1x12,
-- C1x10, O1x10, S1x8).
local SETTINGS = {
	{ name = "Gain", value = 0.7 },
	{ name = "Quality", value = 0 }, -- Exact: no stage delays the onset by a fraction of a sample
	{ name = "Cab", value = 9 },     -- C1x10
}

local session_folder = ARDOUR.LuaAPI.build_filename (work, SESSION)
local export_folder = ARDOUR.LuaAPI.build_filename (work, "export")

-- Stops the script when a precondition fails.
local function check (condition, message, ...)
	if not condition then
		error (string.format (message, ...), 2)
	end
end

-- Reports a failed check and goes on.
local failures = 0
local function expect (condition, message, ...)
	if not condition then
		failures = failures + 1
		print ("FAILED: " .. string.format (message, ...))
	end
	return condition
end

-- How many 32-bit floats (the type in which Ardour holds a parameter)
-- apart two values are; 0 when they are the same float.
local function float_steps (a, b)
	local function bits (x)
		return string.unpack ("<i4", string.pack ("<f", x))
	end
	return math.abs (bits (a) - bits (b))
end

---------------------------------------------------------------------------
-- The session's objects
---------------------------------------------------------------------------

-- A plug-in parameter's index, by name.
local function parameter_index (plugin, name)
	for i = 0, plugin:parameter_count () - 1 do
		local _, t = plugin:get_parameter_descriptor (i, ARDOUR.ParameterDescriptor ())
		if plugin:parameter_is_input (i) and t[2].label == name then
			return i
		end
	end
	error ("no input parameter named " .. name)
end

local function set_parameter (proc, name, value)
	local plugin = proc:to_insert ():plugin (0)
	check (ARDOUR.LuaAPI.set_processor_param (proc, parameter_index (plugin, name), value),
		"Ardour refused %s = %s", name, tostring (value))
end

-- The value the plug-in reports, read through Ardour.
local function get_parameter (proc, name)
	local plugin = proc:to_insert ():plugin (0)
	return (ARDOUR.LuaAPI.get_processor_param (proc, parameter_index (plugin, name), true))
end

local function check_settings (proc, when)
	for _, s in ipairs (SETTINGS) do
		local got = get_parameter (proc, s.name)
		print (string.format ("%-8s %-8s set %.9g, reads %.9g", when, s.name, s.value, got))
		expect (float_steps (got, s.value) <= 1,
			"%s: \"%s\" reads %.9g, set to %.9g (%d floats apart)", when, s.name, got, s.value,
			float_steps (got, s.value))
	end
end

-- Zelvar on the track, by name, with the generator in front of it.
local function find_zelvar (session)
	local track = session:route_by_name (TRACK)
	check (not track:isnil (), "no track %s", TRACK)
	local generator = track:nth_plugin (0)
	local zelvar = track:nth_plugin (1)
	check (not generator:isnil () and generator:display_name () == GENERATOR,
		"the track's first plug-in is not the generator")
	check (not zelvar:isnil () and zelvar:to_insert ():plugin (0):name () == PLUGIN,
		"the track's second plug-in is not %s", PLUGIN)
	return zelvar
end

-- Lets a change reach the process thread before going on.
local function settle ()
	ARDOUR.LuaAPI.wait_for_process_callback (8, 4000)
end

-- Exports the range marker's stretch of the timeline; returns the file.
local function export (exporter, session, name)
	local start, stop
	for l in session:locations ():list ():iter () do
		if l:name () == RANGE_NAME then
			start, stop = l:start ():samples (), l:_end ():samples ()
		end
	end
	check (start, "the session has no range %s", RANGE_NAME)
	print (string.format ("exporting %s: samples %d to %d", name, start, stop))
	settle ()
	exporter:set_folder (export_folder)
	exporter:set_name (name)
	exporter:set_range (start, stop)
	check (exporter:set_preset (PRESET), "the export preset %s is missing", PRESET)
	check (exporter:run_export (), "the export %s failed", name)
	return ARDOUR.LuaAPI.build_filename (export_folder, name .. ".wav")
end

---------------------------------------------------------------------------
-- 1. A new session: a stereo track with the generator and Zelvar
---------------------------------------------------------------------------

AudioEngine:set_backend ("None (Dummy)", "", "")
local session = create_session (session_folder, SESSION, RATE)
check (session, "could not create the session in %s", session_folder)

-- Ardour 7.3's exporter, used from Lua, is reliable only this way: one
-- export per session, through an exporter made as soon as the session is
-- open and let go of before it closes. (Made later, after the track, or
-- once for each of several exports, it corrupts Ardour's heap in one run
-- out of every few; a second export through the same exporter writes an
-- empty file.)
local exporter = session:simple_export ()

-- Two inputs, two outputs, left unconnected: the track plays its (empty)
-- playlist, and everything it sends comes from the generator.
local track = session:new_audio_track (2, 2, nil, 1, TRACK,
	-1, ARDOUR.TrackMode.Normal, false):front () -- -1: at the end
check (track and not track:isnil (), "could not add the track")

local generator = ARDOUR.LuaAPI.new_luaproc (session, GENERATOR)
check (not generator:isnil (), "Ardour has no Lua plug-in \"%s\"", GENERATOR)
check (track:add_processor_by_index (generator, 0, nil, true) == 0, "could not insert the generator")
ARDOUR.LuaAPI.set_processor_param (generator, 0, ONSET) -- "Onset"

local zelvar = ARDOUR.LuaAPI.new_plugin (session, PLUGIN, ARDOUR.PluginType.VST3, "")
check (not zelvar:isnil (), "Ardour did not find the VST 3 plug-in %s", PLUGIN)
check (track:add_processor_by_index (zelvar, 1, nil, true) == 0, "could not insert %s", PLUGIN)
print ("inserted " .. PLUGIN .. " from " .. zelvar:to_insert ():plugin (0):get_info ().path)

session:locations ():add_range (Temporal.timepos_t (RANGE_START), Temporal.timepos_t (RANGE_END))
	:set_name (RANGE_NAME)

for _, s in ipairs (SETTINGS) do
	set_parameter (zelvar, s.name, s.value)
end
settle ()
check_settings (zelvar, "created")

local first = export (exporter, session, "first")
local first_latency = zelvar:signal_latency ()
check (session:save_state ("", false, false, false, false, false) == 0, "could not save the session")
exporter = nil
collectgarbage ()
close_session ()

---------------------------------------------------------------------------
-- 2. The same session, loaded from disk
---------------------------------------------------------------------------

session = load_session (session_folder, SESSION)
check (session, "could not load the session from %s", session_folder)
exporter = session:simple_export ()
zelvar = find_zelvar (session)
check_settings (zelvar, "reloaded")
local reloaded = export (exporter, session, "reloaded")
local reloaded_latency = zelvar:signal_latency ()
exporter = nil
collectgarbage ()
close_session ()

---------------------------------------------------------------------------
-- 3. The exports
---------------------------------------------------------------------------

-- A WAV file's 32-bit float samples, interleaved, and its channel count.
local function read_wav (path)
	local f = assert (io.open (path, "rb"))
	local bytes = f:read ("a")
	f:close ()
	check (bytes:sub (1, 4) == "RIFF" and bytes:sub (9, 12) == "WAVE", "%s is not a WAV file", path)
	local pos, channels, samples = 13, nil, nil
	while pos + 8 <= #bytes do
		local id, size = string.unpack ("<c4I4", bytes, pos)
		if id == "fmt " then
			local format, n, _, _, _, bits = string.unpack ("<I2I2I4I4I2I2", bytes, pos + 8)
			check ((format == 3 or format == 0xFFFE) and bits == 32, "%s is not 32-bit float", path)
			channels = n
		elseif id == "data" then
			samples = {}
			for i = 0, size // 4 - 1 do
				samples[i + 1] = string.unpack ("<f", bytes, pos + 8 + 4 * i)
			end
		end
		pos = pos + 8 + size + size % 2
	end
	check (channels and samples, "%s has no audio", path)
	return samples, channels
end

-- The frame (from 0) where the export first departs from its first frame:
-- Zelvar's output at rest is not zero, but it is steady by the time the
-- range starts, so the first change is where the burst is first heard.
local function onset (path, tag, latency)
	local samples, channels = read_wav (path)
	check (#samples == channels * (RANGE_END - RANGE_START), "%s: %d frames exported, expected %d",
		tag, #samples // channels, RANGE_END - RANGE_START)
	local heard
	for i = channels + 1, #samples do
		if samples[i] ~= samples[(i - 1) % channels + 1] then
			heard = (i - 1) // channels
			break
		end
	end
	check (heard, "%s: the export never departs from Zelvar's output at rest", tag)
	local sent = ONSET - RANGE_START
	print (string.format ("%-8s burst sent at frame %d, heard at frame %d, reported latency %d",
		tag, sent, heard, latency))
	expect (heard == sent + latency,
		"%s: Zelvar's output starts at frame %d, %d after its input, but it reports a latency of %d",
		tag, heard, heard - sent, latency)
	return samples, channels
end

local a, channels = onset (first, "first", first_latency)
local b = onset (reloaded, "reloaded", reloaded_latency)
local differing, largest, first_at = 0, 0, nil
for i = 1, #a do
	local d = math.abs (a[i] - b[i])
	if d ~= 0 then
		differing = differing + 1
		largest = math.max (largest, d)
		first_at = first_at or i
	end
end
if expect (differing == 0,
		"the export differs after the reload: %d samples, by up to %.3g, from frame %d (%.9g, then %.9g)",
		differing, largest, ((first_at or 1) - 1) // channels, a[first_at or 1], b[first_at or 1]) then
	print ("the export after the reload is sample for sample the first")
end

check (failures == 0, "%d checks failed", failures)
print ("all checks passed")
