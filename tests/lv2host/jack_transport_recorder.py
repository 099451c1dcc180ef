#!/usr/bin/env python3
"""A JACK client that runs the transport as its timebase master, on commands from its standard
input, and records the MIDI arriving at its input port at the transport frames it lands on.

Usage: jack_transport_recorder.py <output file>   (the JACK server comes from JACK_DEFAULT_SERVER)

Prints "ready" once its port "recorder:in" exists. Commands, one a line: "tempo <bpm>",
"locate <frame>", "play", "stop". As timebase master it gives 4/4 bars, 1920 ticks a beat, and
counts bars and beats from the frame at the current tempo. It writes one line per record to the
file, each "<kind> <cycle> <frame> [...]", the cycle counted from its activation:
  event <cycle> <frame> <hex bytes>  a MIDI event; the frame is the transport's frame at the start
                                     of the cycle plus the event's offset in it
  rolling / stopped <cycle> <frame>  the transport started or stopped
  jump <cycle> <frame>               the rolling transport moved elsewhere than the cycle before
                                     predicted
  tempo <cycle> <frame> <bpm>        the tempo the transport reports changed
  at <cycle> <frame>                 every 4800 frames while rolling, for a controller to wait on
Ends on SIGTERM or SIGINT, or at the end of its input. Needs Debian's python3-jack-client.
"""

import queue
import signal
import sys
import threading

import jack

PROGRESS_FRAMES = 4800
BEATS_PER_BAR = 4
TICKS_PER_BEAT = 1920


def main(path):
    records = queue.Queue()
    done = threading.Event()
    client = jack.Client("recorder", no_start_server=True)
    port = client.midi_inports.register("in")
    state = {"cycle": 0, "rolling": False, "next": None, "bpm": None, "progress": None}
    tempo = [120.0]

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
        for offset, data in port.incoming_midi_events():
            records.put("event %d %d %s" % (cycle, frame + offset, bytes(data).hex()))
        if rolling and frame // PROGRESS_FRAMES != state["progress"]:
            state["progress"] = frame // PROGRESS_FRAMES
            records.put("at %d %d" % (cycle, frame))
        state["rolling"] = rolling
        state["next"] = frame + frames if rolling else None
        state["cycle"] = cycle + 1

    def timebase(transport, blocksize, pos, new_pos):
        bpm = tempo[0]
        beats = pos.frame * bpm / (60.0 * pos.frame_rate)
        whole = int(beats)
        pos.valid = jack.POSITION_BBT
        pos.beats_per_bar = BEATS_PER_BAR
        pos.beat_type = 4
        pos.ticks_per_beat = TICKS_PER_BEAT
        pos.beats_per_minute = bpm
        pos.bar = whole // BEATS_PER_BAR + 1
        pos.beat = whole % BEATS_PER_BAR + 1
        pos.tick = int((beats - whole) * TICKS_PER_BEAT)
        pos.bar_start_tick = (pos.bar - 1) * BEATS_PER_BAR * TICKS_PER_BEAT

    def obey():
        for line in sys.stdin:
            words = line.split()
            if words[:1] == ["tempo"]:
                tempo[0] = float(words[1])
            elif words[:1] == ["locate"]:
                client.transport_locate(int(words[1]))
            elif words == ["play"]:
                client.transport_start()
            elif words == ["stop"]:
                client.transport_stop()
        done.set()

    for number in (signal.SIGTERM, signal.SIGINT):
        signal.signal(number, lambda *_: done.set())

    with open(path, "w", encoding="ascii") as out:
        client.set_timebase_callback(timebase)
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
