#!/usr/bin/env python3
"""The built LV2 bundle played in a host we did not write: jalv on a JACK server with the dummy
driver at 48 kHz, the transport run by jack_transport_recorder.py as timebase master, which also
records the plug-in's MIDI output at transport frames. The song comes through the
assistant bridge, as an outside tool would set it.

One run of the transport: start at frame 0 at 120 BPM, a tempo change to 90 BPM while rolling, a
relocation to bar 3 (frame 256,000 at 90 BPM), a stop. Every process is started here and stopped
by its process id.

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
KICK, SNARE = 36, 38
RELOCATION_FRAME = 256000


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
        self.log = open(os.path.join(self.home, "processes.log"), "w")

    def start(self, arguments, **options):
        process = subprocess.Popen(arguments, env=self.environment, stderr=self.log, **options)
        self.processes.append(process)
        return process

    def jack(self, *arguments):
        return subprocess.run(list(arguments), env=self.environment, check=True, capture_output=True,
                              text=True, timeout=20).stdout

    def run(self):
        server = self.environment["JACK_DEFAULT_SERVER"]
        # Synchronous, with a long client timeout: on a loaded machine a late client makes the
        # cycle late instead of missing it.
        self.start(["jackd", "--no-realtime", "-S", "-t", "10000", "-n", server, "-d", "dummy", "-r", str(RATE),
                    "-p", "256"], stdout=self.log)
        self.jack("jack_wait", "-w", "-t", "20")

        self.recorder = self.start([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                 "jack_transport_recorder.py"), self.record_path],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.recorder.stdout.readline().strip() != "ready":
            raise RuntimeError("the recorder did not start")
        self.command("tempo 120", "locate 0")

        jalv = self.start(["jalv", "-n", "vexla", plugin_uri(BUNDLE)], stdin=subprocess.PIPE,
                          stdout=self.log)
        bridge = BridgeFolder(self.home, jalv, timeout=60)
        self.connect_output()
        set_groove(bridge)

        self.command("play")
        self.wait_for_frame(6 * RATE)
        self.command("tempo 90")
        self.wait_for_frame(9 * RATE)
        self.command("locate %d" % RELOCATION_FRAME)
        self.wait_for_frame(RELOCATION_FRAME + 5 * 32000, after=("rolling", RELOCATION_FRAME))
        self.command("stop")
        self.wait_for_frame(None, after=("stopped", RELOCATION_FRAME + 5 * 32000))
        time.sleep(0.5)
        return read_records(self.record_path)

    def command(self, *lines):
        for line in lines:
            self.recorder.stdin.write(line + "\n")
        self.recorder.stdin.flush()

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

    def wait_for_frame(self, frame, after=None, timeout=60.0):
        """Until the recorder saw the rolling transport at `frame` or later, after the first
        record of the kind `after[0]` at frame `after[1]` or later, when given."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            records = read_records(self.record_path)
            if after is not None:
                kind, least = after
                marks = [i for i, r in enumerate(records) if r[0] == kind and r[2] >= least]
                records = records[marks[0]:] if marks else []
            if records and (frame is None or any(r[0] == "at" and r[2] >= frame for r in records)):
                return
            time.sleep(0.05)
        raise RuntimeError("the transport did not reach frame %s after %s" % (frame, after))

    def close(self):
        for process in reversed(self.processes):
            stop_process(process)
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


def onsets(notes, note, cycles):
    """The frames of the note's note-ons in the given cycles."""
    return [f for c, f, on, n in notes if on and n == note and c in cycles]


def differences(frames):
    return [b - a for a, b in zip(frames, frames[1:])]


class Lv2InJalv(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session()
        try:
            cls.records = cls.session.run()
        except Exception:
            cls.session.close()
            with open(os.path.join(cls.session.home, "processes.log")) as log:
                sys.stderr.write(log.read())
            cls.session.remove()
            raise
        cls.session.close()
        cls.session.remove()
        cls.notes = note_events(cls.records)
        records = cls.records
        tempo = next(c for kind, c, _, rest in records if kind == "tempo" and float(rest[0]) == 90.0)
        # jalv hands a relocation over as a stop and a start at the new frame.
        relocation = next(c for kind, c, f, _ in records if kind == "stopped" and f == RELOCATION_FRAME)
        cls.stop = [c for kind, c, _, _ in records if kind == "stopped"][-1]
        cls.at_120 = range(0, tempo)
        cls.at_90 = range(tempo, relocation)
        cls.relocation = relocation
        cls.relocated = range(relocation, cls.stop)

    def sounding_before(self, cycle):
        sounding = set()
        for c, _, on, note in self.notes:
            if c < cycle:
                (sounding.add if on else sounding.discard)(note)
        return sounding

    def test_kicks_every_beat_and_snares_on_two_and_four_at_120_bpm(self):
        kicks = onsets(self.notes, KICK, self.at_120)
        snares = onsets(self.notes, SNARE, self.at_120)
        self.assertGreaterEqual(len(kicks), 8, kicks)
        self.assertEqual(kicks[0], 0)
        self.assertEqual(set(differences(kicks)), {24000}, kicks)
        self.assertEqual(set(differences(snares)), {48000}, snares)
        for snare in snares:
            self.assertIn(snare - 24000, kicks)

    def test_a_tempo_change_while_rolling_spaces_the_hits_anew(self):
        before = onsets(self.notes, KICK, self.at_120)
        kicks = onsets(self.notes, KICK, self.at_90)
        self.assertGreaterEqual(len(kicks), 3, kicks)
        # The beat goes on through the change: the first kick after it lies between a beat at
        # 120 and a beat at 90 BPM from the last one before it.
        self.assertTrue(24000 <= kicks[0] - before[-1] <= 32000, (before[-1], kicks[0]))
        self.assertEqual(set(differences(kicks)), {32000}, kicks)

    def test_a_relocation_restarts_at_the_relocated_beat(self):
        kicks = onsets(self.notes, KICK, self.relocated)
        snares = onsets(self.notes, SNARE, self.relocated)
        self.assertEqual(kicks[:4], [RELOCATION_FRAME + 32000 * i for i in range(4)])
        self.assertEqual(snares[:2], [RELOCATION_FRAME + 32000, RELOCATION_FRAME + 96000])
        # What sounded before the relocation ends as it happens.
        sounding = self.sounding_before(self.relocation)
        ended = {n for c, f, on, n in self.notes if c == self.relocation and not on and f == RELOCATION_FRAME}
        self.assertTrue(sounding and sounding <= ended, (sounding, ended))

    def test_nothing_is_doubled(self):
        seen = set()
        for cycle, frame, on, note in self.notes:
            if on:
                self.assertNotIn((cycle, frame, note), seen)
                seen.add((cycle, frame, note))

    def test_a_stop_ends_every_sounding_note_in_its_block_and_nothing_follows(self):
        sounding = self.sounding_before(self.stop)
        self.assertTrue(sounding)
        in_stop_block = [n for n in self.notes if n[0] == self.stop]
        self.assertFalse(any(on for _, _, on, _ in in_stop_block), in_stop_block)
        self.assertEqual({note for _, _, _, note in in_stop_block}, sounding)
        self.assertEqual([n for n in self.notes if n[0] > self.stop], [])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BUNDLE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
