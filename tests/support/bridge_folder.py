"""The outside tool's side of a plug-in instance's bridge folder: it finds the instance by its
presence file, drops request files into its "requests" folder and reads the answers from
"responses". Python's standard library only."""

import json
import os
import stat
import time

RESPONSE_KEYS = ["format", "version", "requestId", "instanceId", "operation", "ok", "revision",
                 "contentRevision", "contentChanged", "changeId", "project", "payload",
                 "errorCode", "errorMessage"]


def mode_of(path):
    return stat.S_IMODE(os.lstat(path).st_mode)


class BridgeFolder:
    """The bridge folder of the one plug-in instance that runs in `process` with HOME at `home`."""

    def __init__(self, home, process, timeout=20.0):
        self.home = home
        self.process = process
        self.clock_offset_ms = 0
        self.counter = 0
        self.instances = os.path.join(home, ".config", "TROVIK", "MCP", "bridge", "v1", "instances")
        self.folder = self._discover(timeout)
        self.instance_id = os.path.basename(self.folder)
        self.requests = os.path.join(self.folder, "requests")
        self.responses = os.path.join(self.folder, "responses")

    def _discover(self, timeout):
        """The folder of the one live instance, found by its presence file."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.process.poll() is not None:
                raise RuntimeError("the plug-in host exited with %d" % self.process.returncode)
            if os.path.isdir(self.instances):
                for name in os.listdir(self.instances):
                    presence = os.path.join(self.instances, name, "presence.json")
                    if os.path.isfile(presence):
                        return os.path.join(self.instances, name)
            time.sleep(0.02)
        raise RuntimeError("no instance published its presence")

    def presence(self):
        with open(os.path.join(self.folder, "presence.json"), "rb") as f:
            return json.loads(f.read().decode("utf-8"))

    def now_ms(self):
        return int(time.time() * 1000) + self.clock_offset_ms

    def send(self, operation, **fields):
        """Writes one request file as the tool does (a private temporary file renamed into
        place) and returns its id."""
        self.counter += 1
        request_id = "r%04d" % self.counter
        now = self.now_ms()
        request = {"format": "trovik-mcp-request", "version": 1, "requestId": request_id,
                   "instanceId": self.instance_id, "operation": operation,
                   "createdAtMs": now, "expiresAtMs": now + 60000}
        request.update(fields)
        staging = os.path.join(self.requests, "." + request_id + ".tmp")
        descriptor = os.open(staging, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        with os.fdopen(descriptor, "w", encoding="utf-8") as f:
            json.dump(request, f)
        os.replace(staging, os.path.join(self.requests, request_id + ".json"))
        return request_id

    def response(self, request_id, timeout=20.0):
        """Waits for the answer to one request, checks its envelope and removes its file."""
        path = os.path.join(self.responses, request_id + ".json")
        end = time.monotonic() + timeout
        while not os.path.isfile(path):
            if time.monotonic() > end:
                raise AssertionError("no response to %s" % request_id)
            if self.process.poll() is not None:
                raise AssertionError("the plug-in host exited with %d" % self.process.returncode)
            time.sleep(0.01)
        with open(path, "rb") as f:
            data = f.read()
        if mode_of(path) != 0o600:
            raise AssertionError("response mode %o" % mode_of(path))
        if data.replace(b"\r\n", b"").count(b"\n") != 0:
            raise AssertionError("response lines must end with CRLF")
        answer = json.loads(data.decode("utf-8"))
        if list(answer.keys()) != RESPONSE_KEYS:
            raise AssertionError("response keys %r" % list(answer.keys()))
        if (answer["format"], answer["version"], answer["requestId"], answer["instanceId"]) != \
                ("trovik-mcp-response", 1, request_id, self.instance_id):
            raise AssertionError("response envelope %r" % answer)
        os.remove(path)
        return answer

    def ask(self, operation, **fields):
        return self.response(self.send(operation, **fields))

    def ask_all(self, requests):
        """Sends several requests at once (one tick can take them all) and returns the answers
        in the same order."""
        ids = [self.send(operation, **fields) for operation, fields in requests]
        return [self.response(request_id) for request_id in ids]
