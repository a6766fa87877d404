ardour {
	["type"]    = "dsp",
	name        = "Transport Burst",
	category    = "Utility",
	license     = "GPL-3.0-or-later",
	author      = "Zelvar",
	description = [[A test signal tied to the timeline: while the transport rolls,
a cosine burst (1 kHz, 10 ms) starts at the sample "Onset" of the session and
replaces the input on every channel; everywhere else the output is silent.
The burst starts at its peak, so its first sample is the first non-zero one.]]
}

function dsp_ioconfig ()
	-- any number of channels, as many out as in
	return { { audio_in = -1, audio_out = -1 } }
end

function dsp_params ()
	return {
		{ ["type"] = "input", name = "Onset", min = 0, max = 16000000, default = 0, integer = true, unit = "samples" },
		{ ["type"] = "input", name = "Amplitude", min = 0, max = 1, default = 0.5 },
	}
end

local rate = 48000

function dsp_init (sample_rate)
	rate = sample_rate
end

function dsp_run (ins, outs, n_samples)
	local ctrl = CtrlPorts:array ()
	local onset = math.floor (ctrl[1] + 0.5)
	local amplitude = ctrl[2]
	local length = math.floor (rate / 100) -- 10 ms
	-- The timeline position of this cycle's first sample (the plug-in sits
	-- at the top of a track, where no latency has yet been added).
	local position = Session:transport_sample ()
	local rolling = Session:transport_rolling ()
	for c = 1, #outs do
		local out = outs[c]:array ()
		for i = 1, n_samples do
			local k = position + i - 1 - onset
			if rolling and k >= 0 and k < length then
				out[i] = amplitude * math.cos (2 * math.pi * 1000 * k / rate)
			else
				out[i] = 0
			end
		end
	end
end
