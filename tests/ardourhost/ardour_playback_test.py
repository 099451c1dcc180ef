#!/usr/bin/env python3
"""The built VST3 and LV2 plug-ins played in a host we did not write: Ardour, headless through its
Lua session tool (ardour7-lua) with the dummy backend at 48 kHz and 1024-sample blocks (the tempo
ramps also at 2048 and 4096).
vexla_session.lua puts Vexla on a MIDI track with a small Lua processor after it
(vexla_midi_log.lua) that keeps every event Vexla sends with the session sample it lands on, and
runs the transport through the scenarios below as a musician would: plain play, bypass and
deactivation while rolling and stopped, tempo markers, a tempo change while rolling, tempo ramps
and meter changes. The song comes through the assistant bridge, as an outside tool would set it.
Ardour is started here, once a format, and stopped by its process id.

Usage: ardour_playback_test.py <path of Vexla.lv2> <path of Vexla.vst3> [unittest arguments]
Needs Debian's ardour package (scripts/dependencies.sh installs it) and, since the plug-ins load
JUCE's GUI code, a private X server (xvfb-run -a).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from bridge_folder import BridgeFolder  # noqa: E402
from real_host import plugin_uri, set_groove, stop_process  # noqa: E402

LV2_BUNDLE = VST3_BUNDLE = None
RATE, BLOCK = 48000, 1024
KICK, SNARE = 36, 38
VST3_SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"

# name -> steps (see vexla_session.lua). The groove plays a kick on every beat and a snare on
# beats 2 and 4 of Ardour's bars. The session's tempo changes
# before the markers: a marker stays in the map (at 120 BPM) once its scenario has ended.
SCENARIOS = {
    "groove": "locate 0;roll;wait 6;stop",
    "bypass, stop, unbypass while stopped": "locate 0;roll;wait 2.2;bypass;wait 1;stop;wait 0.5;unbypass;wait 4",
    "bypass and unbypass while rolling": "locate 0;roll;wait 2.2;bypass;wait 1.5;unbypass;wait 2.5;stop",
    "deactivate and activate while rolling": "locate 0;roll;wait 2.2;deactivate;wait 2;activate;wait 2.5;stop",
    "loop": "locate 24000;loop;wait 6.5;unloop;stop",
    "tempo changed while rolling": "locate 0;roll;wait 2.5;tempo 100 0;wait 3.5;stop",
    "90 BPM marker at bar 3 played through": "tempo 90 192000;locate 0;roll;wait 7;stop",
    "start past a 90 BPM marker": "tempo 90 216000;locate 300000;roll;wait 3.5;stop",
    "3/4 at bar 3": "meter 3 4 192000;locate 0;roll;wait 7;stop",
    "6/8 at bar 3": "meter 6 8 192000;locate 0;roll;wait 7;stop",
    "7/8 from the start": "meter 7 8 0;locate 0;roll;wait 6;stop",
    "3/4 at bar 3, a stop and a play": "meter 3 4 192000;locate 0;roll;wait 6;stop;roll;wait 3;stop",
    # A ramp runs up to the next marker: these lie past every earlier scenario's markers, from
    # beat 10 to beat 28, and the transport starts on beat 8.
    "tempo ramp up": "ramp 120 180 240000 672000;locate 192000;roll;wait 10;stop",
    "tempo ramp down": "ramp 160 90 240000 672000;locate 192000;roll;wait 10;stop",
    # Last: its ramp starts on the session's first tempo, which the loop range lies in.
    "loop inside a tempo ramp": "ramp 120 180 0 240000;locate 24000;loop;wait 6.5;unloop;stop",
}
# Played again at longer blocks: ramps Ardour reports by their starting tempo, played from inside
# them and from their start. "ramp <bpm> <bpm> <sample> <sample>" lies from beat sample / 24000;
# each lies past the markers before it, and the one from the start ends on the first of them.
LONG_BLOCKS = (2048, 4096)
LONG_BLOCK_SCENARIOS = {
    "gentle ramp up started inside": "ramp 120 140 240000 672000;locate 400000;roll;wait 7;stop",
    "ramp down started inside": "ramp 180 90 720000 1152000;locate 850000;roll;wait 8;stop",
    "steep ramp up from the start": "ramp 120 240 0 240000;locate 0;roll;wait 6;stop",
}
# Meters change nothing of Ardour's quarter notes, which the VST3 gets; the LV2 gets the bar and
# the beat in the bar of the current meter only, and must play the same.
METER_SCENARIOS = ["3/4 at bar 3", "6/8 at bar 3", "7/8 from the start", "3/4 at bar 3, a stop and a play"]


class Scenario:
    """What one scenario left in the output: Ardour's beats (a list a tempo map, in order), the
    steps with the transport sample they took place at, and Vexla's events as
    (sample, status, note, velocity, rolling)."""

    def __init__(self, name):
        self.name = name
        self.beats = []
        self.steps = []
        self.events = []

    def step(self, name):
        """The transport sample at which the named step took place."""
        return next(sample for step, sample in self.steps if step == name)

    def note_ons(self, note=None):
        return [e for e in self.events if is_note_on(e) and (note is None or e[2] == note)]


def is_note_on(event):
    return event[1] & 0xF0 == 0x90 and event[3] > 0


def sounding_at(events, sample):
    """The notes Vexla left sounding before the given sample."""
    sounding = set()
    for event in events:
        if event[0] >= sample:
            break
        (sounding.add if is_note_on(event) else sounding.discard)(event[2])
    return sounding


def within(events, start, end):
    return [e for e in events if start <= e[0] < end]


def read_output(path):
    scenarios = {}
    current = None
    with open(path) as f:
        for line in f:
            kind, _, rest = line.rstrip("\n").partition(" ")
            if kind == "scenario":
                current = scenarios[rest] = Scenario(rest)
            elif kind == "beats":
                current.beats.append([int(v) for v in rest.split()])
            elif kind == "step":
                step, _, sample = rest.rpartition(" ")
                current.steps.append((step, int(sample)))
            elif kind == "event":
                event = tuple(int(v) for v in rest.split())
                # Channel 10 notes: what the groove's kit sends.
                if event[1] & 0x0F == 9 and event[1] & 0xE0 == 0x80:
                    current.events.append(event)
    return scenarios


def play_in_ardour(plugin_type, block):
    """The scenarios' output at the block length, by name: the ramps of LONG_BLOCK_SCENARIOS at
    a long block length, else all of SCENARIOS."""
    scenarios = SCENARIOS if block == BLOCK else LONG_BLOCK_SCENARIOS
    home = tempfile.mkdtemp(prefix="vexla-ardour-home-")
    process = None
    try:
        scenario_file = os.path.join(home, "scenarios.txt")
        with open(scenario_file, "w") as f:
            f.writelines("%s|%s\n" % item for item in scenarios.items())
        environment = dict(os.environ, HOME=home, VEXLA_SESSION_DIR=os.path.join(home, "session"),
                           VEXLA_PLUGIN_TYPE=plugin_type, VEXLA_GO_FILE=os.path.join(home, "go"),
                           VEXLA_SCENARIO_FILE=scenario_file, VEXLA_BLOCK_SIZE=str(block),
                           VEXLA_OUTPUT_FILE=os.path.join(home, "output.txt"))
        scripts = os.path.join(home, ".config", "ardour7", "scripts")
        os.makedirs(scripts)
        shutil.copy(os.path.join(HERE, "vexla_midi_log.lua"), scripts)
        if plugin_type == "LV2":
            shutil.copytree(LV2_BUNDLE, os.path.join(home, ".lv2", "Vexla.lv2"))
            environment["VEXLA_PLUGIN_ID"] = plugin_uri(LV2_BUNDLE)
        else:
            installed = os.path.join(home, ".vst3", "Vexla.vst3")
            shutil.copytree(VST3_BUNDLE, installed)
            # Ardour reads VST3 plug-ins from the index its scanner writes, and trusts an index
            # only when it is newer, to the second, than the plug-in.
            for folder, _, files in os.walk(installed):
                for name in files:
                    os.utime(os.path.join(folder, name), (time.time() - 60, time.time() - 60))
            subprocess.run([VST3_SCANNER, "-q", installed], env=dict(environment, LD_LIBRARY_PATH="/usr/lib/ardour7"),
                           check=True, timeout=120, capture_output=True)
            environment["VEXLA_PLUGIN_ID"] = "Vexla"

        log_path = os.path.join(home, "ardour.log")
        with open(log_path, "w") as log:
            process = subprocess.Popen(["ardour7-lua", os.path.join(HERE, "vexla_session.lua")], env=environment,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=log, text=True)
            lines = []
            reader = threading.Thread(target=lambda: lines.extend(process.stdout), daemon=True)
            reader.start()
            try:
                wait_for(lambda: "ready\n" in lines or process.poll() is not None, 120)
                if "ready\n" not in lines:
                    raise RuntimeError("Ardour did not set up the session")
                set_groove(BridgeFolder(home, process, timeout=60))
                open(environment["VEXLA_GO_FILE"], "w").close()
                wait_for(lambda: process.poll() is not None, 420)
                if "done\n" not in lines:
                    raise RuntimeError("Ardour did not play every scenario")
            except Exception:
                log.flush()
                with open(log_path) as written:
                    sys.stderr.write("".join(lines) + written.read())
                raise
        return read_output(environment["VEXLA_OUTPUT_FILE"])
    finally:
        stop_process(process)
        if process is not None:
            process.stdout.close()
        shutil.rmtree(home, ignore_errors=True)


PLAYED = {}


def played_in_ardour(plugin_type, block=BLOCK):
    """play_in_ardour, once a format and block length for every test that needs it."""
    if (plugin_type, block) not in PLAYED:
        PLAYED[plugin_type, block] = play_in_ardour(plugin_type, block)
    return PLAYED[plugin_type, block]


def wait_for(condition, timeout):
    end = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > end:
            raise RuntimeError("timed out")
        time.sleep(0.05)


class VexlaInArdour:
    """The checks, for each format (the subclasses below)."""

    plugin_type = None
    scenarios = None

    @classmethod
    def setUpClass(cls):
        cls.scenarios = played_in_ardour(cls.plugin_type)

    def scenario(self, name):
        self.assertIn(name, self.scenarios)
        return self.scenarios[name]

    def assertOnBeats(self, events, beats, start, end, note=KICK, every=1, first=0, ticks_allowed=lambda sample: 1.0):
        """The note's note-ons in [start, end) land on Ardour's beats there (every `every`-th
        beat from beat index `first`), each within one of Ardour's ticks (1/1920 beat), or as
        many as `ticks_allowed` gives for the beat's sample."""
        expected = [b for i, b in enumerate(beats) if start <= b < end and i % every == first % every]
        played = [e[0] for e in within(events, start, end) if is_note_on(e) and e[2] == note]
        self.assertEqual(len(played), len(expected), (played, expected))
        for hit, beat in zip(played, expected):
            index = beats.index(beat)
            tick = (beats[index + 1] - beat) / 1920.0
            self.assertLessEqual(abs(hit - beat), tick * ticks_allowed(beat), (played, expected))

    def assertNothingCutShort(self, scenario, block=BLOCK):
        """While the transport rolls (a block after each roll up to a block before the stop that
        ends it), every note-off ends its note where the note is struck again."""
        start = 0
        for step, sample in scenario.steps:
            if step == "roll":
                start = sample + block
            elif step == "stop":
                for event in within(scenario.events, start, sample - block):
                    if not is_note_on(event):
                        self.assertTrue(any(is_note_on(e) and e[2] == event[2] and e[0] == event[0] for e in scenario.events),
                                        ("cut short", event))

    def assertNothingStruckWhileSounding(self, events):
        sounding = set()
        for event in events:
            if is_note_on(event):
                self.assertNotIn(event[2], sounding, ("struck while sounding", event, events))
                sounding.add(event[2])
            else:
                sounding.discard(event[2])

    def test_every_scenario_sends_no_note_on_while_the_transport_stands(self):
        for name, scenario in self.scenarios.items():
            with self.subTest(name):
                self.assertEqual([e for e in scenario.note_ons() if not e[4]], [])
                self.assertNothingStruckWhileSounding(scenario.events)
                self.assertEqual(sounding_at(scenario.events, float("inf")), set())

    def test_a_kick_on_every_beat_and_a_snare_on_two_and_four(self):
        s = self.scenario("groove")
        kicks = [e[0] for e in s.note_ons(KICK)]
        snares = [e[0] for e in s.note_ons(SNARE)]
        self.assertGreaterEqual(len(kicks), 8, kicks)
        self.assertEqual(kicks, [24000 * i for i in range(len(kicks))])
        self.assertEqual(snares, [24000 + 48000 * i for i in range(len(snares))])

    def test_a_bypass_ends_the_sounding_notes_and_a_stop_during_it_holds_after_it(self):
        s = self.scenario("bypass, stop, unbypass while stopped")
        bypass = s.step("bypass")
        self.assertTrue(sounding_at(s.events, bypass - BLOCK))
        self.assertEqual(sounding_at(s.events, bypass + BLOCK), set())
        self.assertEqual(within(s.note_ons(), bypass + BLOCK, float("inf")), [])

    def test_a_bypass_while_rolling_sounds_nothing_and_the_hits_after_it_land_on_the_beat(self):
        s = self.scenario("bypass and unbypass while rolling")
        bypass, unbypass, stop = s.step("bypass"), s.step("unbypass"), s.step("stop")
        beats = s.beats[-1]
        self.assertEqual(sounding_at(s.events, bypass + BLOCK), set())
        self.assertEqual(within(s.events, bypass + BLOCK, unbypass - BLOCK), [])
        self.assertOnBeats(s.events, beats, 0, bypass - BLOCK)
        self.assertOnBeats(s.events, beats, unbypass + BLOCK, stop - BLOCK)
        self.assertOnBeats(s.events, beats, unbypass + BLOCK, stop - BLOCK, note=SNARE, every=2, first=1)
        self.assertGreaterEqual(len(within(s.note_ons(KICK), unbypass, stop)), 3)

    def test_after_a_deactivation_the_sounding_notes_end_and_the_hits_land_on_the_beat(self):
        s = self.scenario("deactivate and activate while rolling")
        deactivate, activate, stop = s.step("deactivate"), s.step("activate"), s.step("stop")
        beats = s.beats[-1]
        self.assertTrue(sounding_at(s.events, deactivate - BLOCK))
        self.assertEqual(within(s.events, deactivate + BLOCK, activate - BLOCK), [])
        struck_after = {e[2] for e in within(s.note_ons(), activate - BLOCK, float("inf"))}
        self.assertLessEqual(sounding_at(s.events, activate + 2 * BLOCK), struck_after)
        self.assertOnBeats(s.events, beats, activate + BLOCK, stop - BLOCK)
        self.assertGreaterEqual(len(within(s.note_ons(KICK), activate, stop)), 3)

    def test_every_pass_of_a_loop_plays_the_same_hits_on_ardours_beats(self):
        s = self.scenario("loop")
        passes = [[]]
        for event in s.note_ons():
            if passes[-1] and event[0] < passes[-1][-1][0]:
                passes.append([])
            passes[-1].append((event[0], event[2]))
        self.assertGreaterEqual(len(passes), 3, passes)
        for played in passes[:-1]:
            self.assertEqual(sorted(played), [(24000, KICK), (24000, SNARE), (48000, KICK), (72000, KICK), (72000, SNARE),
                                              (96000, KICK)])

    def test_a_tempo_marker_played_through_moves_the_hits_onto_ardours_beats(self):
        s = self.scenario("90 BPM marker at bar 3 played through")
        beats, stop = s.beats[-1], s.step("stop")
        self.assertEqual(beats[9] - beats[8], 32000)
        self.assertOnBeats(s.events, beats, 0, stop - BLOCK)
        self.assertOnBeats(s.events, beats, 0, stop - BLOCK, note=SNARE, every=2, first=1)
        self.assertGreaterEqual(len(s.note_ons(KICK)), 11)

    def test_a_start_past_a_tempo_marker_plays_on_ardours_beats(self):
        s = self.scenario("start past a 90 BPM marker")
        beats, stop = s.beats[-1], s.step("stop")
        kicks = [e[0] for e in s.note_ons(KICK)]
        self.assertLessEqual(abs(kicks[0] - 312000), 32000 / 1920.0, kicks)
        self.assertOnBeats(s.events, beats, 300000, stop - BLOCK)

    def test_a_tempo_changed_while_rolling_moves_the_hits_onto_ardours_new_beats(self):
        s = self.scenario("tempo changed while rolling")
        change, stop = s.step("tempo 100 0"), s.step("stop")
        before, after = s.beats
        self.assertEqual(after[1] - after[0], 28800)
        self.assertOnBeats(s.events, before, 0, change - BLOCK)
        self.assertOnBeats(s.events, after, change + BLOCK, stop - BLOCK)
        self.assertGreaterEqual(len(within(s.note_ons(KICK), change, stop)), 4)


    def test_every_kick_of_a_tempo_ramp_lands_on_ardours_beat(self):
        for name, first, last in (("tempo ramp up", 120, 180), ("tempo ramp down", 160, 90)):
            with self.subTest(name):
                s = self.scenario(name)
                beats, start, stop = s.beats[-1], s.step("roll"), s.step("stop")
                # Ardour ramped from beat 10 to beat 28: each beat of it a little shorter or
                # longer than the one before.
                lengths = [b - a for a, b in zip(beats[10:28], beats[11:29])]
                self.assertEqual(lengths, sorted(lengths, reverse=first < last))
                self.assertAlmostEqual(60.0 * RATE / lengths[0], first, delta=3)
                self.assertAlmostEqual(60.0 * RATE / lengths[-1], last, delta=3)
                self.assertEqual(start, beats[8])
                self.assertOnBeats(s.events, beats, start, stop - BLOCK)
                self.assertOnBeats(s.events, beats, start, stop - BLOCK, note=SNARE, every=2, first=1)
                self.assertNothingCutShort(s)
                self.assertGreaterEqual(len(s.note_ons(KICK)), 20)

    def test_every_kick_of_a_ramp_lands_on_ardours_beat_at_long_blocks(self):
        # Ardour reports a ramp by its starting tempo. Where playback or the ramp begins or ends,
        # nothing tells yet where its beat goes: in the first three blocks a hit may lie as far
        # off as a tempo the ramp's difference away moves it there.
        for block in LONG_BLOCKS:
            for name, steps in LONG_BLOCK_SCENARIOS.items():
                with self.subTest(name, block=block):
                    s = played_in_ardour(self.plugin_type, block)[name]
                    beats, start, stop = s.beats[-1], s.step("roll"), s.step("stop")
                    ramp = next(step for step in steps.split(";") if step.startswith("ramp")).split()
                    first, last, ramp_start, ramp_end = (int(word) for word in ramp[1:])
                    changes = [start, beats[ramp_start // 24000], beats[ramp_end // 24000]]
                    unknown = 3 * block / RATE * abs(last - first) / 60.0 * 1920

                    def allowed(sample):
                        return unknown if any(change <= sample < change + 3 * block for change in changes) else 1.0

                    self.assertOnBeats(s.events, beats, start, stop - block, ticks_allowed=allowed)
                    self.assertNothingCutShort(s, block)
                    self.assertNothingStruckWhileSounding(s.events)
                    self.assertGreaterEqual(len(s.note_ons(KICK)), 12)

    def test_every_pass_of_a_loop_inside_a_tempo_ramp_plays_the_same_hits_on_ardours_beats(self):
        # Each pass starts inside the ramp: its first three blocks may lie as far off as the
        # ramp's whole difference moves the beat over them.
        s = self.scenario("loop inside a tempo ramp")
        beats = s.beats[-1]
        passes = [[]]
        for event in s.note_ons():
            if passes[-1] and event[0] < passes[-1][-1][0]:
                passes.append([])
            passes[-1].append(event)
        self.assertGreaterEqual(len(passes), 3, passes)
        for played in passes[1:-1]:
            self.assertEqual([e[:3] for e in played], [e[:3] for e in passes[0]])
        unknown = 3 * BLOCK / RATE * (180 - 120) / 60.0 * 1920
        self.assertOnBeats(passes[0], beats, 24000, 120000 - BLOCK,
                           ticks_allowed=lambda sample: unknown if sample < 24000 + 3 * BLOCK else 1.0)
        self.assertNothingCutShort(s)

    def test_every_kick_of_a_song_whose_meter_changes_lands_on_ardours_quarter_notes(self):
        for name in METER_SCENARIOS:
            with self.subTest(name):
                s = self.scenario(name)
                beats, stop = s.beats[-1], s.steps[-1][1]
                self.assertOnBeats(s.events, beats, 0, stop - BLOCK)
                self.assertNothingCutShort(s)
                self.assertGreaterEqual(len(s.note_ons(KICK)), 10)


class Lv2InArdour(VexlaInArdour, unittest.TestCase):
    plugin_type = "LV2"


class Lv2AgainstVst3InArdour(unittest.TestCase):
    """In every meter, the LV2 sends what the VST3 sends in the same session, hit for hit."""

    def test_the_lv2_plays_what_the_vst3_plays_through_meter_changes(self):
        # Hit for hit, on the same samples up to the first stop. A start re-synchronises each
        # format to the beat Ardour rounded to a tick there, so after a stop and a play the two
        # may part by less than a tick.
        lv2, vst3 = played_in_ardour("LV2"), played_in_ardour("VST3")
        tick = 24000 / 1920.0
        for name in METER_SCENARIOS:
            with self.subTest(name):
                # The two sessions stop where their waits end, a little apart.
                first_stop = min(vst3[name].step("stop"), lv2[name].step("stop"))
                stop = min(vst3[name].steps[-1][1], lv2[name].steps[-1][1])
                expected = [e[:4] for e in within(vst3[name].note_ons(), 0, stop - BLOCK)]
                played = [e[:4] for e in within(lv2[name].note_ons(), 0, stop - BLOCK)]
                self.assertGreaterEqual(len(expected), 10)
                self.assertEqual([e[1:] for e in played], [e[1:] for e in expected])
                self.assertEqual([e for e in played if e[0] < first_stop], [e for e in expected if e[0] < first_stop])
                self.assertLessEqual(max(abs(p[0] - e[0]) for p, e in zip(played, expected)), tick)


class Vst3InArdour(VexlaInArdour, unittest.TestCase):
    plugin_type = "VST3"


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    LV2_BUNDLE = os.path.abspath(sys.argv.pop(1))
    VST3_BUNDLE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
