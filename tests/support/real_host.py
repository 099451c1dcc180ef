"""What the tests that play the built plug-ins in hosts we did not write share: the plug-in's
URI, the song they play, and stopping a process by its id. Python's standard library only."""

import copy
import os
import re
import signal
import subprocess


def plugin_uri(bundle):
    """The URI of the plug-in that an LV2 bundle's manifest describes."""
    with open(os.path.join(bundle, "manifest.ttl"), encoding="utf-8") as f:
        found = re.search(r"<([^>]+)>\s*a\s+lv2:Plugin", f.read())
    if not found:
        raise RuntimeError("no plug-in in the bundle's manifest")
    return found.group(1)


def set_groove(bridge):
    """Through the assistant bridge: a kick on every beat and a snare on beats 2 and 4, without
    humanize, drift or chaos."""
    current = bridge.ask("get_json")
    project = copy.deepcopy(current["project"])
    section = project["sections"][0]
    section.update({"humanize": 0, "drift": 0, "chaos": 0, "speed": 2})
    section["sequence"] = [{"name": "Beat", "instruments": {"BD": "x...x...x...x...", "SN": "....x.......x..."}}]
    answer = bridge.ask("set_json", expectedRevision=current["revision"], changeId="groove", project=project)
    if not answer["ok"]:
        raise RuntimeError("the bridge refused the song: %r" % answer)


def stop_process(process, timeout=10):
    """Ends a process by its id: SIGTERM, then SIGKILL when it does not go."""
    if process is None or process.poll() is not None:
        return
    os.kill(process.pid, signal.SIGTERM)
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.kill(process.pid, signal.SIGKILL)
        process.wait()
