#!/usr/bin/env python3
"""The built LV2 bundle played in a host we did not write: jalv on a JACK server with the dummy
driver at 48 kHz, the transport run by jack_transport_recorder.py as timebase master (a tempo map
whose bar and beat go on through a tempo change, as a DAW's), which also records the plug-in's
MIDI output at transport frames. The song comes through the assistant bridge, as an outside tool
would set it; the plug-in is bypassed through its lv2:enabled port with jalv's "set enabled".

Two runs of the transport, each in a session of its own. The first: start at frame 0 at 120 BPM;
a bypass while rolling; a tempo change to 90 BPM while rolling; a stop and a start at the same
frame; a relocation back to bar 3, from where the tempo change is played through; a bypass while
rolling, a stop during it and its end while stopped; a bypass begun and ended while stopped; a
start and a stop. The second: 6/8, counted in eighths as JACK and LV2 count it, from the start,
3/4 from the fourth bar, a stop and a start at the same frame. Every process is started here and
stopped by its process id.

Usage: jalv_playback_test.py <path of Vexla.lv2> [unittest arguments]
Needs jackd2, jalv and python3-jack-client (scripts/dependencies.sh installs them).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from bridge_folder import BridgeFolder  # noqa: E402
from real_host import plugin_uri, set_groove, stop_process  # noqa: E402

BUNDLE = None
RATE = 48000
PERIOD = 256
KICK, SNARE = 36, 38
# Bar 3 at 120 BPM, before the tempo change.
RELOCATION_BEAT, RELOCATION_FRAME = 8, 192000
# How far a bypass may take effect from the mark the test set when it asked for it (jalv takes
# the command on a thread of its own).
BYPASS_SLACK = 9600
# Three bars of 6/8 at 120 quarter notes a minute: nine quarter notes.
THREE_BARS_OF_SIX_EIGHT = 9 * 24000


class Session:
    """The JACK server, the timebase master that records, and jalv, with a HOME of their own."""

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="vexla-jalv-home-")
        self.processes = []
        plugins = os.path.join(self.home, ".lv2")
        os.makedirs(plugins)
        shutil.copytree(BUNDLE, os.path.join(plugins, "Vexla.lv2"))
        self.environment = dict(os.environ, HOME=self.home, LV2_PATH=plugins,
                                JACK_DEFAULT_SERVER="vexla-jalv-%d" % os.getpid(),
                                JACK_NO_AUDIO_RESERVATION="1")
        self.record_path = os.path.join(self.home, "recorded.txt")
        # Records up to here were looked at by an earlier wait.
        self.seen = 0
        self.log = open(os.path.join(self.home, "processes.log"), "w")

    def start(self, arguments, **options):
        process = subprocess.Popen(arguments, env=self.environment, stderr=self.log, **options)
        self.processes.append(process)
        return process

    def jack(self, *arguments):
        return subprocess.run(list(arguments), env=self.environment, check=True, capture_output=True,
                              text=True, timeout=20).stdout

    def run(self, script):
        """Starts the processes, sets the song, runs the transport script on this session and
        returns what the recorder wrote."""
        server = self.environment["JACK_DEFAULT_SERVER"]
        # Synchronous, with a long client timeout: on a loaded machine a late client makes the
        # cycle late instead of missing it.
        self.start(["jackd", "--no-realtime", "-S", "-t", "10000", "-n", server, "-d", "dummy", "-r", str(RATE),
                    "-p", str(PERIOD)], stdout=self.log)
        self.jack("jack_wait", "-w", "-t", "20")

        self.recorder = self.start([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                 "jack_transport_recorder.py"), self.record_path],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.recorder.stdout.readline().strip() != "ready":
            raise RuntimeError("the recorder did not start")
        self.command("locate 0")

        self.jalv = self.start(["jalv", "-n", "vexla", plugin_uri(BUNDLE)], stdin=subprocess.PIPE,
                               stdout=self.log, text=True)
        bridge = BridgeFolder(self.home, self.jalv, timeout=60)
        self.connect_output()
        set_groove(bridge)
        script(self)
        return read_records(self.record_path)

    def play_through_bypasses_tempo_changes_and_relocations(self):
        self.command("play")
        # Each bypass is asked for 0.4 s before the next beat and after the last.
        self.wait_for_frame(100800)
        self.bypass("rolling-bypass", True)
        self.wait_for_frame(172800)
        self.bypass("rolling-unbypass", False)
        self.wait_for_frame(6 * RATE)
        self.command("tempo 90")
        self.wait_for_frame(9 * RATE)
        self.stop()
        self.command("play")
        self.wait_for_frame(11 * RATE)
        self.command("locate-beat %d" % RELOCATION_BEAT)
        self.wait_for(lambda r: r[0] == "rolling" and r[2] == RELOCATION_FRAME)
        change = [r[2] for r in read_records(self.record_path) if r[0] == "map"][-1]
        self.wait_for_frame(change + 4 * 32000)
        self.bypass("stopping-bypass", True)
        time.sleep(0.5)
        self.stop()
        self.bypass("stopped-unbypass", False)
        time.sleep(1.0)
        self.bypass("stopped-bypass", True)
        time.sleep(0.3)
        self.bypass("stopped-unbypass-again", False)
        time.sleep(0.3)
        self.command("play")
        started_at = self.wait_for(lambda r: r[0] == "rolling")[2]
        self.wait_for_frame(started_at + 2 * RATE)
        self.stop()

    def play_through_meter_changes(self):
        """6/8 from the start, 3/4 from the bar line after three bars, a stop and a play at the
        same place."""
        self.command("meter 6 8", "play")
        self.wait_for_frame(THREE_BARS_OF_SIX_EIGHT - RATE // 2)
        self.command("meter 3 4")
        self.wait_for_frame(THREE_BARS_OF_SIX_EIGHT + 3 * RATE)
        self.stop()
        self.command("play")
        started_at = self.wait_for(lambda r: r[0] == "rolling")[2]
        self.wait_for_frame(started_at + 2 * RATE)
        self.stop()

    def command(self, *lines):
        for line in lines:
            self.recorder.stdin.write(line + "\n")
        self.recorder.stdin.flush()

    def bypass(self, mark, bypassed):
        """jalv's bypass of the plug-in, with a mark of when the test asked for it."""
        self.command("mark " + mark)
        self.jalv.stdin.write("set enabled %d\n" % (0 if bypassed else 1))
        self.jalv.stdin.flush()

    def stop(self):
        self.command("stop")
        self.wait_for(lambda r: r[0] == "stopped")
        time.sleep(0.5)

    def wait_for(self, matches, timeout=60.0):
        """The first record that matches among those the recorder wrote since the last wait."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            records = read_records(self.record_path)
            for index in range(self.seen, len(records)):
                if matches(records[index]):
                    self.seen = index + 1
                    return records[index]
            time.sleep(0.05)
        raise RuntimeError("the recorder wrote no record the test waited for")

    def wait_for_frame(self, frame):
        """Until the recorder saw the rolling transport at `frame` or later."""
        self.wait_for(lambda r: r[0] == "at" and r[2] >= frame)

    def connect_output(self, timeout=20.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            listing = self.jack("jack_lsp", "-p", "-t", "vexla")
            for port, properties in re.findall(r"^(vexla:\S+)\n((?:\s+.*\n)+)", listing, re.M):
                if "output" in properties and "midi" in properties:
                    self.jack("jack_connect", port, "recorder:in")
                    return
            time.sleep(0.1)
        raise RuntimeError("jalv's MIDI output port did not appear")

    def close(self):
        for process in reversed(self.processes):
            stop_process(process)
            for pipe in (process.stdin, process.stdout):
                if pipe is not None:
                    pipe.close()
        self.log.close()

    def remove(self):
        shutil.rmtree(self.home, ignore_errors=True)


def read_records(path):
    """(kind, cycle, frame, rest) for each complete line the recorder wrote."""
    records = []
    if not os.path.exists(path):
        return records
    with open(path, encoding="ascii") as f:
        for line in f:
            if not line.endswith("\n"):
                break
            kind, cycle, frame, *rest = line.split()
            records.append((kind, int(cycle), int(frame), rest))
    return records


def note_events(records):
    """(cycle, frame, on, note) for each note event, channel 10."""
    notes = []
    for kind, cycle, frame, rest in records:
        if kind != "event":
            continue
        data = bytes.fromhex(rest[0])
        if len(data) == 3 and data[0] & 0x0F == 9 and data[0] & 0xE0 == 0x80:
            notes.append((cycle, frame, data[0] & 0xF0 == 0x90 and data[2] > 0, data[1]))
    return notes


class MasterBeats:
    """The timebase master's beats, from the tempo map it recorded."""

    def __init__(self, records):
        self.segments = []
        for kind, _, frame, rest in records:
            if kind == "map":
                self.segments = [s for s in self.segments if s[0] < frame] + [(frame, float(rest[0]), float(rest[1]))]

    def in_frames(self, start, end):
        """(frame, length of a tick in frames) of every whole beat in [start, end)."""
        beats = []
        for i, (first, beat, bpm) in enumerate(self.segments):
            last = self.segments[i + 1][0] if i + 1 < len(self.segments) else float("inf")
            frames_per_beat = 60.0 * RATE / bpm
            whole = int(beat) if beat == int(beat) else int(beat) + 1
            while True:
                frame = first + (whole - beat) * frames_per_beat
                if frame >= min(last, end):
                    break
                if frame >= start:
                    beats.append((frame, frames_per_beat / 1920.0))
                whole += 1
        return beats


class Stretch:
    """Cycles over which the transport rolled on unbroken, from first_cycle up to end_cycle, and
    the frame of the first: a cycle's frame follows from its number."""

    def __init__(self, first_cycle, first_frame):
        self.first_cycle, self.first_frame = first_cycle, first_frame
        self.end_cycle = None

    def frame_of(self, cycle):
        return self.first_frame + (cycle - self.first_cycle) * PERIOD

    def holds(self, cycle):
        return self.first_cycle <= cycle < self.end_cycle


def stretches_of(records):
    stretches = []
    for kind, cycle, frame, _ in records:
        if kind in ("stopped", "jump") and stretches and stretches[-1].end_cycle is None:
            stretches[-1].end_cycle = cycle
        if kind in ("rolling", "jump"):
            stretches.append(Stretch(cycle, frame))
    return stretches


def play_in_jalv(script):
    """The records of one session that runs the script."""
    session = Session()
    try:
        return session.run(script)
    except Exception:
        session.close()
        with open(os.path.join(session.home, "processes.log")) as log:
            sys.stderr.write(log.read())
        raise
    finally:
        session.close()
        session.remove()


def kick_frames_off_the_masters_beats(notes, beats, stretch, start, end):
    """(kick frames, expected (beat frame, tick) pairs) where they differ: each master's beat in
    [start, end) of the stretch needs one kick within one of its ticks."""
    expected = beats.in_frames(start, end)
    kicks = [f for c, f, on, n in notes if on and n == KICK and stretch.holds(c) and start <= f < end]
    if len(kicks) == len(expected) and all(abs(kick - beat) <= tick for kick, (beat, tick) in zip(kicks, expected)):
        return None
    return kicks, expected


def struck_while_sounding(notes):
    sounding = set()
    for cycle, frame, on, note in notes:
        if on:
            if note in sounding:
                return cycle, frame, note
            sounding.add(note)
        else:
            sounding.discard(note)
    return None


class Lv2InJalv(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.records = play_in_jalv(Session.play_through_bypasses_tempo_changes_and_relocations)
        cls.notes = note_events(cls.records)
        cls.beats = MasterBeats(cls.records)
        cls.marks = {rest[0]: cycle for kind, cycle, _, rest in cls.records if kind == "mark"}
        # From the start: up to the stop after the tempo change, up to the relocation, from the
        # relocation up to the stop during the bypass, and the last.
        cls.stretches = stretches_of(cls.records)
        cls.first, cls.restarted, cls.relocated, cls.last = cls.stretches

    def note_ons(self, note, stretch, start_frame=0, end_frame=float("inf")):
        """The frames of the note's note-ons in the stretch's cycles, between the frames given."""
        return [f for c, f, on, n in self.notes if on and n == note and stretch.holds(c) and start_frame <= f < end_frame]

    def sounding_before(self, cycle):
        sounding = set()
        for c, _, on, note in self.notes:
            if c < cycle:
                (sounding.add if on else sounding.discard)(note)
        return sounding

    def assertKicksOnTheMastersBeats(self, stretch, start, end):
        """Every beat of the master in [start, end) of the stretch has one kick, within one of
        its ticks."""
        self.assertIsNone(kick_frames_off_the_masters_beats(self.notes, self.beats, stretch, start, end), (start, end))
        return len(self.note_ons(KICK, stretch, start, end))

    def test_the_transport_ran_as_the_test_drove_it(self):
        self.assertEqual(self.relocated.first_frame, RELOCATION_FRAME)
        self.assertEqual(self.restarted.first_frame, self.records[[r[1] for r in self.records].index(self.first.end_cycle)][2])
        self.assertEqual(len(self.beats.segments), 2)

    def test_kicks_every_beat_and_snares_on_two_and_four_at_120_bpm_from_the_start(self):
        bypass = self.first.frame_of(self.marks["rolling-bypass"])
        kicks = self.note_ons(KICK, self.first, 0, bypass)
        snares = self.note_ons(SNARE, self.first, 0, bypass)
        self.assertGreaterEqual(len(kicks), 4)
        self.assertEqual(kicks, [24000 * i for i in range(len(kicks))])
        self.assertEqual(snares, [24000 + 48000 * i for i in range(len(snares))])

    def test_a_bypass_while_rolling_ends_the_sounding_notes_sends_nothing_and_after_it_the_kicks_are_on_the_beat(self):
        bypass, unbypass = self.marks["rolling-bypass"], self.marks["rolling-unbypass"]
        slack = BYPASS_SLACK // PERIOD
        self.assertTrue(self.sounding_before(bypass - slack))
        self.assertEqual(self.sounding_before(bypass + slack), set())
        self.assertEqual([n for n in self.notes if bypass + slack <= n[0] < unbypass - slack], [])
        after = self.first.frame_of(unbypass) + BYPASS_SLACK
        self.assertGreaterEqual(self.assertKicksOnTheMastersBeats(self.first, after, self.first.frame_of(self.first.end_cycle)), 3)

    def test_a_tempo_change_while_rolling_goes_on_from_the_masters_beat(self):
        change = self.beats.segments[1][0]
        before = self.first.frame_of(self.marks["rolling-unbypass"]) + BYPASS_SLACK
        self.assertGreaterEqual(self.assertKicksOnTheMastersBeats(self.first, before, change), 2)
        self.assertGreaterEqual(self.assertKicksOnTheMastersBeats(self.first, change, self.first.frame_of(self.first.end_cycle)), 3)

    def test_a_stop_and_a_start_after_a_tempo_change_stay_on_the_masters_beats(self):
        start = self.restarted.first_frame
        self.assertGreaterEqual(self.assertKicksOnTheMastersBeats(self.restarted, start, self.restarted.frame_of(self.restarted.end_cycle)), 3)

    def test_a_relocation_ends_the_sounding_notes_and_plays_on_from_the_relocated_beat_through_the_tempo_change(self):
        self.assertTrue(self.sounding_before(self.restarted.end_cycle))
        self.assertEqual(self.sounding_before(self.restarted.end_cycle + 1), set())
        kicks = self.note_ons(KICK, self.relocated, RELOCATION_FRAME, RELOCATION_FRAME + 4 * 24000)
        self.assertEqual(kicks, [RELOCATION_FRAME + 24000 * i for i in range(4)])
        bypass = self.relocated.frame_of(self.marks["stopping-bypass"]) - BYPASS_SLACK
        self.assertGreaterEqual(self.assertKicksOnTheMastersBeats(self.relocated, RELOCATION_FRAME, bypass), 7)

    def test_a_stop_during_a_bypass_holds_after_it_ends_and_a_bypass_while_stopped_changes_nothing(self):
        stopped = range(self.relocated.end_cycle, self.last.first_cycle)
        self.assertEqual([n for n in self.notes if n[0] in stopped], [])
        self.assertEqual(self.sounding_before(self.last.first_cycle), set())
        start = self.last.first_frame
        self.assertGreaterEqual(self.assertKicksOnTheMastersBeats(self.last, start, self.last.frame_of(self.last.end_cycle)), 3)

    def test_nothing_is_doubled_or_struck_while_sounding(self):
        self.assertIsNone(struck_while_sounding(self.notes))

    def test_a_stop_ends_every_sounding_note_in_its_block_and_nothing_follows(self):
        stop = self.last.end_cycle
        sounding = self.sounding_before(stop)
        self.assertTrue(sounding)
        in_stop_block = [n for n in self.notes if n[0] == stop]
        self.assertFalse(any(on for _, _, on, _ in in_stop_block), in_stop_block)
        self.assertEqual({note for _, _, _, note in in_stop_block}, sounding)
        self.assertEqual([n for n in self.notes if n[0] > stop], [])



class Lv2InJalvThroughMeterChanges(unittest.TestCase):
    """A timebase master in 6/8 that counts its beat in the bar and its tempo in eighths, then in
    3/4: the kicks stay on its quarter notes."""

    @classmethod
    def setUpClass(cls):
        cls.records = play_in_jalv(Session.play_through_meter_changes)
        cls.notes = note_events(cls.records)
        cls.beats = MasterBeats(cls.records)
        cls.first, cls.restarted = stretches_of(cls.records)

    def test_the_master_counted_eighths_then_quarters(self):
        tempos = [float(rest[0]) for kind, _, _, rest in self.records if kind == "tempo"]
        meters = [(float(rest[0]), int(rest[1]), int(rest[2])) for kind, _, _, rest in self.records if kind == "meter"]
        self.assertEqual(tempos[-2:], [240.0, 120.0])
        self.assertEqual(meters, [(0.0, 6, 8), (9.0, 3, 4)])

    def test_every_kick_lands_on_the_masters_quarter_notes_through_the_change_and_after_a_stop(self):
        for stretch in (self.first, self.restarted):
            end = stretch.frame_of(stretch.end_cycle)
            self.assertIsNone(kick_frames_off_the_masters_beats(self.notes, self.beats, stretch, stretch.first_frame, end))
        self.assertGreater(self.first.frame_of(self.first.end_cycle), THREE_BARS_OF_SIX_EIGHT + 2 * RATE)
        self.assertEqual(self.restarted.first_frame, self.records[[r[1] for r in self.records].index(self.first.end_cycle)][2])

    def test_nothing_is_doubled(self):
        self.assertIsNone(struck_while_sounding(self.notes))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BUNDLE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
