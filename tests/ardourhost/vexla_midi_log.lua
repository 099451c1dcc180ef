ardour {
	["type"]    = "dsp",
	name        = "Vexla MIDI Log",
	category    = "Utility",
	license     = "MIT",
	author      = "Vexla tests",
	description = [[Passes MIDI through and keeps each three-byte event with the session sample it lands on and whether the transport rolled, for the session script to read]]
}

-- Shared memory: [1] the event count, then five integers an event: sample, status, data 1, data 2,
-- and 1 when the transport rolled (0 when it stood).
local capacity = 32768
local fields = 5

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

function dsp_init (rate)
	self:shmem ():allocate (1 + fields * capacity)
	self:shmem ():atomic_set_int (0, 0)
end

function dsp_run (_, _, n_samples)
	local shmem = self:shmem ()
	local count = shmem:atomic_get_int (0)
	local events = shmem:to_int (1):array ()
	local start = Session:transport_sample ()
	local rolling = Session:transport_rolling () and 1 or 0
	local out = 1
	for _, event in pairs (midiin) do
		midiout[out] = event
		out = out + 1
		local data = event["data"]
		if #data == 3 and count < capacity then
			events[count * fields + 1] = start + event["time"] - 1
			events[count * fields + 2] = data[1]
			events[count * fields + 3] = data[2]
			events[count * fields + 4] = data[3]
			events[count * fields + 5] = rolling
			count = count + 1
		end
	end
	shmem:atomic_set_int (0, count)
end
