#!/usr/bin/env python3
"""The built VST3 and LV2 plug-ins played in a host we did not write: Ardour, headless through its
Lua session tool (ardour7-lua) with the dummy backend at 48 kHz and 1024-sample blocks, 120 BPM.
vexla_session.lua puts Vexla on a MIDI track with a small Lua processor after it
(vexla_midi_log.lua) that keeps every event Vexla sends with the session sample it lands on. The
song comes through the assistant bridge, as an outside tool would set it. Ardour is started here
and stopped by its process id.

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
ROLL_SECONDS = 6
KICK, SNARE = 36, 38
VST3_SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"


def play_in_ardour(plugin_type):
    """Every note event Vexla sent while the session rolled: (sample, on, note)."""
    home = tempfile.mkdtemp(prefix="vexla-ardour-home-")
    process = None
    try:
        environment = dict(os.environ, HOME=home, VEXLA_SESSION_DIR=os.path.join(home, "session"),
                           VEXLA_PLUGIN_TYPE=plugin_type, VEXLA_GO_FILE=os.path.join(home, "go"),
                           VEXLA_ROLL_SECONDS=str(ROLL_SECONDS),
                           VEXLA_OUTPUT_FILE=os.path.join(home, "events.txt"))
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
                wait_for(lambda: process.poll() is not None, ROLL_SECONDS + 60)
            except Exception:
                log.flush()
                with open(log_path) as written:
                    sys.stderr.write("".join(lines) + written.read())
                raise
        with open(environment["VEXLA_OUTPUT_FILE"]) as f:
            return [note_of(line) for line in f if note_of(line) is not None]
    finally:
        stop_process(process)
        if process is not None:
            process.stdout.close()
        shutil.rmtree(home, ignore_errors=True)


def wait_for(condition, timeout):
    end = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > end:
            raise RuntimeError("timed out")
        time.sleep(0.05)


def note_of(line):
    sample, status, note, velocity = (int(v) for v in line.split())
    if status & 0x0F != 9 or status & 0xE0 != 0x80:
        return None
    return sample, status & 0xF0 == 0x90 and velocity > 0, note


class VexlaInArdour(unittest.TestCase):
    def check_groove(self, notes):
        kicks = [s for s, on, n in notes if on and n == KICK]
        snares = [s for s, on, n in notes if on and n == SNARE]
        self.assertGreaterEqual(len(kicks), 8, notes)
        self.assertEqual(kicks[0], 0)
        self.assertEqual([b - a for a, b in zip(kicks, kicks[1:])], [24000] * (len(kicks) - 1), kicks)
        self.assertEqual(snares[0], 24000)
        self.assertEqual([b - a for a, b in zip(snares, snares[1:])], [48000] * (len(snares) - 1), snares)

    def test_lv2(self):
        self.check_groove(play_in_ardour("LV2"))

    def test_vst3(self):
        self.check_groove(play_in_ardour("VST3"))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    LV2_BUNDLE = os.path.abspath(sys.argv.pop(1))
    VST3_BUNDLE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
