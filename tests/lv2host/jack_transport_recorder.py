#!/usr/bin/env python3
"""A JACK client that runs the transport as its timebase master, on commands from its standard
input, and records the MIDI arriving at its input port at the transport frames it lands on.

Usage: jack_transport_recorder.py <output file>   (the JACK server comes from JACK_DEFAULT_SERVER)

Prints "ready" once its port "recorder:in" exists. Commands, one a line: "tempo <bpm>",
"meter <beats> <unit>", "locate <frame>", "locate-beat <beat>", "play", "stop", "mark <name>". As
timebase master it gives bars, beats and 1920 ticks a beat from a tempo map and a meter map, as a
DAW does: the beat goes on through a tempo change, which takes effect at the frame of the next
cycle the master fills in (the map's earlier tempos still hold before it, for a relocation back),
and a new meter starts at the next bar line (or the one the transport stands on), its bars counted
on from the bars before it. As JACK and LV2 define them, the beat in the bar and the beats a
minute count the meter's beat unit: in 6/8 at 120 quarter notes a minute, 240 eighths. Beats
elsewhere in this file are quarter notes. It writes one line per record to the file, each
"<kind> <cycle> <frame> [...]", the cycle counted from its activation:
  event <cycle> <frame> <hex bytes>  a MIDI event; the frame is the transport's frame at the start
                                     of the cycle plus the event's offset in it
  rolling / stopped <cycle> <frame>  the transport started or stopped
  jump <cycle> <frame>               the rolling transport moved elsewhere than the cycle before
                                     predicted
  tempo <cycle> <frame> <bpm>        the tempo the transport reports changed
  map <cycle> <frame> <beat> <bpm>   the map's tempo from this frame, at this beat, on
  meter <cycle> <frame> <beat> <beats> <unit>   the meter from this beat on
  mark <cycle> <frame> <name>        a "mark" command, at the transport's frame of the cycle after it
  at <cycle> <frame>                 every 4800 frames while rolling, for a controller to wait on
Ends on SIGTERM or SIGINT, or at the end of its input. Needs Debian's python3-jack-client.
"""

import queue
import signal
import sys
import threading

import jack

PROGRESS_FRAMES = 4800
TICKS_PER_BEAT = 1920


class TempoMap:
    """Tempo segments (first frame, beat there, beats per minute), in the order of their frames."""

    def __init__(self, rate):
        self.rate = rate
        self.segments = [(0, 0.0, 120.0)]

    def segment_at(self, frame):
        return [s for s in self.segments if s[0] <= frame][-1] if frame >= 0 else self.segments[0]

    def beat_at(self, frame):
        start, beat, bpm = self.segment_at(frame)
        return beat + (frame - start) * bpm / (60.0 * self.rate)

    def frame_of(self, beat):
        start, first, bpm = [s for s in self.segments if s[1] <= beat][-1]
        return start + (beat - first) * 60.0 * self.rate / bpm

    def change(self, frame, bpm):
        """The tempo from the frame on; what the map held after it goes."""
        beat = self.beat_at(frame)
        self.segments = [s for s in self.segments if s[0] < frame] + [(frame, beat, bpm)]
        return beat


class MeterMap:
    """Meters (beat where it starts, bar it starts, beats a bar, beat unit), in the order of their
    beats; bars counted from 0 over every meter."""

    def __init__(self):
        self.meters = [(0.0, 0, 4, 4)]

    def meter_at(self, beat):
        return [m for m in self.meters if m[0] <= beat + 1e-9][-1]

    def bar_at(self, beat):
        """(bar, the beat it starts on) of the bar holding the beat."""
        start, first_bar, beats, unit = self.meter_at(beat)
        quarters = beats * 4.0 / unit
        bars = int((beat - start) / quarters + 1e-9)
        return first_bar + bars, start + bars * quarters

    def change(self, beat, beats, unit):
        """The meter from the bar line at or after the beat on; returns where it starts."""
        bar, bar_start = self.bar_at(beat)
        if bar_start < beat - 1e-9:
            _, _, old_beats, old_unit = self.meter_at(beat)
            bar, bar_start = bar + 1, bar_start + old_beats * 4.0 / old_unit
        self.meters = [m for m in self.meters if m[0] < bar_start - 1e-9] + [(bar_start, bar, beats, unit)]
        return bar_start


def main(path):
    records = queue.Queue()
    done = threading.Event()
    client = jack.Client("recorder", no_start_server=True)
    port = client.midi_inports.register("in")
    state = {"cycle": 0, "rolling": False, "next": None, "bpm": None, "progress": None}
    tempo_map = TempoMap(client.samplerate)
    meter_map = MeterMap()
    requests = {"tempo": None, "meter": None, "marks": queue.Queue()}

    @client.set_process_callback
    def process(frames):
        cycle = state["cycle"]
        transport, position = client.transport_query()
        rolling = transport == jack.ROLLING
        frame = position["frame"]
        if rolling != state["rolling"]:
            records.put("%s %d %d" % ("rolling" if rolling else "stopped", cycle, frame))
        elif rolling and state["next"] is not None and frame != state["next"]:
            records.put("jump %d %d" % (cycle, frame))
        bpm = position.get("beats_per_minute")
        if bpm is not None and bpm != state["bpm"]:
            records.put("tempo %d %d %r" % (cycle, frame, bpm))
            state["bpm"] = bpm
        while not requests["marks"].empty():
            records.put("mark %d %d %s" % (cycle, frame, requests["marks"].get()))
        for offset, data in port.incoming_midi_events():
            records.put("event %d %d %s" % (cycle, frame + offset, bytes(data).hex()))
        if rolling and frame // PROGRESS_FRAMES != state["progress"]:
            state["progress"] = frame // PROGRESS_FRAMES
            records.put("at %d %d" % (cycle, frame))
        state["rolling"] = rolling
        state["next"] = frame + frames if rolling else None
        state["cycle"] = cycle + 1

    def timebase(transport, blocksize, pos, new_pos):
        bpm = requests["tempo"]
        if bpm is not None:
            requests["tempo"] = None
            beat = tempo_map.change(pos.frame, bpm)
            records.put("map %d %d %r %r" % (state["cycle"], pos.frame, beat, bpm))
        bpm = tempo_map.segment_at(pos.frame)[2]
        beats = tempo_map.beat_at(pos.frame)
        if requests["meter"] is not None:
            numerator, unit = requests["meter"]
            requests["meter"] = None
            start = meter_map.change(beats, numerator, unit)
            records.put("meter %d %d %r %d %d" % (state["cycle"], pos.frame, start, numerator, unit))
        _, _, numerator, unit = meter_map.meter_at(beats)
        bar, bar_start = meter_map.bar_at(beats)
        in_bar = (beats - bar_start) * unit / 4.0
        whole = int(in_bar + 1e-9)
        pos.valid = jack.POSITION_BBT
        pos.beats_per_bar = numerator
        pos.beat_type = unit
        pos.ticks_per_beat = TICKS_PER_BEAT
        pos.beats_per_minute = bpm * unit / 4.0
        pos.bar = bar + 1
        pos.beat = whole + 1
        pos.tick = max(0, int((in_bar - whole) * TICKS_PER_BEAT))
        pos.bar_start_tick = bar * numerator * TICKS_PER_BEAT

    def obey():
        for line in sys.stdin:
            words = line.split()
            if words[:1] == ["tempo"]:
                requests["tempo"] = float(words[1])
            elif words[:1] == ["meter"]:
                requests["meter"] = (int(words[1]), int(words[2]))
            elif words[:1] == ["locate"]:
                client.transport_locate(int(words[1]))
            elif words[:1] == ["locate-beat"]:
                client.transport_locate(round(tempo_map.frame_of(float(words[1]))))
            elif words[:1] == ["mark"]:
                requests["marks"].put(words[1])
            elif words == ["play"]:
                client.transport_start()
            elif words == ["stop"]:
                client.transport_stop()
        done.set()

    for number in (signal.SIGTERM, signal.SIGINT):
        signal.signal(number, lambda *_: done.set())

    with open(path, "w", encoding="ascii") as out:
        client.set_timebase_callback(timebase)
        records.put("map 0 0 0.0 120.0")
        client.activate()
        print("ready", flush=True)
        threading.Thread(target=obey, daemon=True).start()
        while not done.is_set():
            try:
                out.write(records.get(timeout=0.05) + "\n")
                out.flush()
            except queue.Empty:
                pass
        client.deactivate()
        client.close()
        while not records.empty():
            out.write(records.get() + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
