ardour {
	["type"]    = "dsp",
	name        = "Vexla MIDI Log",
	category    = "Utility",
	license     = "MIT",
	author      = "Vexla tests",
	description = [[Passes MIDI through and keeps each three-byte event with the session sample it lands on, for the session script to read]]
}

-- Shared memory: [1] the event count, then four integers an event: sample, status, data 1, data 2.
local capacity = 4096

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

function dsp_init (rate)
	self:shmem ():allocate (1 + 4 * capacity)
	self:shmem ():atomic_set_int (0, 0)
end

function dsp_run (_, _, n_samples)
	local shmem = self:shmem ()
	local count = shmem:atomic_get_int (0)
	local events = shmem:to_int (1):array ()
	local start = Session:transport_sample ()
	local out = 1
	for _, event in pairs (midiin) do
		midiout[out] = event
		out = out + 1
		local data = event["data"]
		if #data == 3 and count < capacity then
			events[count * 4 + 1] = start + event["time"] - 1
			events[count * 4 + 2] = data[1]
			events[count * 4 + 3] = data[2]
			events[count * 4 + 4] = data[3]
			count = count + 1
		end
	end
	shmem:atomic_set_int (0, count)
end
