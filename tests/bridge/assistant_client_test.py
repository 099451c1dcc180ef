#!/usr/bin/env python3
"""An outside assistant's client of the plug-in's bridge folder.

Starts a real plug-in instance without a host (the test executable in its "headlessProcessor"
child mode) with HOME at a fresh temporary folder, and talks to it only as an outside tool
would: it finds the instance by its presence file, drops request files into its "requests"
folder and reads the answers from "responses". Python's standard library only.

Usage: assistant_client_test.py <path of vexla_tests> [unittest arguments]
"""

import copy
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from bridge_folder import BridgeFolder, mode_of  # noqa: E402

HOST_EXECUTABLE = None

LEASE_MS = 30000

# The song of a fresh instance: one section whose chain is the engine's empty start pattern,
# which the portable form writes with one empty kick row.
FRESH_PROJECT = {
    "activeSectionIndex": 0,
    "sectionPlaybackMode": "loopSection",
    "sections": [{
        "chaos": 0,
        "drift": 0,
        "humanize": 0,
        "name": "Section 1",
        "sequence": [{"instruments": {"BD": "................"}, "name": "Init"}],
        "speed": 2,
    }],
}


def canonical_order(value):
    """Whether every object in value lists its keys in ascending byte order."""
    if isinstance(value, dict):
        keys = list(value.keys())
        if keys != sorted(keys, key=lambda k: k.encode("utf-8")):
            return False
        return all(canonical_order(v) for v in value.values())
    if isinstance(value, list):
        return all(canonical_order(v) for v in value)
    return True


def sha256_of_file(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class Instance(BridgeFolder):
    """One headless plug-in instance with a HOME of its own, seen only through its bridge folder."""

    def __init__(self):
        home = tempfile.mkdtemp(prefix="vexla-client-home-")
        environment = dict(os.environ, HOME=home)
        process = subprocess.Popen([HOST_EXECUTABLE, "--vexla-child", "headlessProcessor"],
                                   env=environment, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, text=True)
        self.home, self.process = home, process
        try:
            super().__init__(home, process)
        except Exception:
            self.close()
            self.remove()
            raise

    def close(self):
        """Closes the host's input, which ends it; returns its exit code."""
        self.process.stdin.close()
        try:
            code = self.process.wait(timeout=20)
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            self.process.stdout.close()
        return code

    def remove(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def advance_clock(self, milliseconds):
        """Moves the instance's clock forward; the test host applies it between two ticks."""
        self.process.stdin.write("advance-clock %d\n" % milliseconds)
        self.process.stdin.flush()
        self.clock_offset_ms += milliseconds
        while True:
            answer = self.process.stdout.readline()
            if not answer:
                raise RuntimeError("the plug-in host ended before it moved its clock")
            if answer.startswith("clock-offset "):
                break
        if answer.strip() != "clock-offset %d" % self.clock_offset_ms:
            raise RuntimeError("unexpected answer to the clock step: %r" % answer)


class BridgeClientTest(unittest.TestCase):
    def setUp(self):
        self.instance = Instance()
        self.addCleanup(self.instance.remove)

    def tearDown(self):
        folder = self.instance.folder
        self.assertEqual(self.instance.close(), 0)
        self.assertFalse(os.path.exists(folder), "the instance folder must go with the instance")

    def assertOk(self, answer, content_changed):
        self.assertTrue(answer["ok"], answer)
        self.assertEqual(answer["contentChanged"], content_changed, answer)
        self.assertEqual((answer["errorCode"], answer["errorMessage"]), ("", ""))

    def assertRefused(self, answer, code, message):
        self.assertFalse(answer["ok"], answer)
        self.assertEqual((answer["errorCode"], answer["errorMessage"]), (code, message))
        self.assertFalse(answer["contentChanged"])
        self.assertIsNone(answer["project"])
        self.assertEqual(answer["payload"], {})

    def get_json(self):
        answer = self.instance.ask("get_json")
        self.assertOk(answer, False)
        return answer


class FreshInstanceAndSingleStepChanges(BridgeClientTest):
    def test_presence_and_folders_are_private(self):
        instance = self.instance
        presence = instance.presence()
        self.assertEqual(presence["format"], "trovik-mcp-instance")
        self.assertEqual(presence["instanceId"], instance.instance_id)
        self.assertRegex(instance.instance_id, r"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
        self.assertEqual(presence["product"], "Vexla")
        self.assertTrue(presence["writable"])
        self.assertEqual(presence["revision"], 1)
        self.assertEqual(presence["leaseUntilMs"] - presence["updatedAtMs"], 15000)
        for folder in (instance.instances, instance.folder, instance.requests, instance.responses):
            self.assertEqual(mode_of(folder), 0o700, folder)
        self.assertEqual(mode_of(os.path.join(instance.folder, "presence.json")), 0o600)

    def test_get_set_and_undo(self):
        instance = self.instance
        fresh = self.get_json()
        self.assertEqual(fresh["revision"], 1)
        self.assertEqual(fresh["project"], FRESH_PROJECT)
        self.assertTrue(canonical_order(fresh["project"]))
        self.assertRegex(fresh["contentRevision"], r"^[0-9a-f]{64}$")
        self.assertEqual(fresh["contentRevision"], instance.presence()["contentRevision"])

        changed = copy.deepcopy(fresh["project"])
        changed["sections"][0]["name"] = "Verse"
        changed["sections"].append(copy.deepcopy(changed["sections"][0]))
        changed["sections"][1]["name"] = "Chorus"
        changed["sections"][1]["speed"] = 3
        answer = instance.ask("set_json", expectedRevision=1, changeId="c1", project=changed)
        self.assertOk(answer, True)
        self.assertEqual((answer["revision"], answer["changeId"]), (2, "c1"))
        self.assertEqual(answer["project"], changed)
        self.assertNotEqual(answer["contentRevision"], fresh["contentRevision"])
        self.assertEqual(self.get_json()["project"], changed)
        self.assertEqual(instance.presence()["revision"], 2)
        self.assertEqual(instance.presence()["contentRevision"], answer["contentRevision"])

        other = copy.deepcopy(changed)
        other["sections"][0]["name"] = "Intro"
        again = instance.ask("set_json", expectedRevision=2, changeId="c1", project=other)
        self.assertRefused(again, "DUPLICATE_CHANGE", "changeId has already been used")
        self.assertEqual(again["changeId"], "c1")
        stale = instance.ask("set_json", expectedRevision=1, changeId="c2", project=other)
        self.assertRefused(stale, "REVISION_CONFLICT", "Project revision has changed")
        self.assertEqual((stale["revision"], stale["changeId"]), (2, "c2"))
        self.assertEqual(self.get_json()["project"], changed)

        undo = instance.ask("undo", expectedRevision=2, changeId="u1")
        self.assertOk(undo, True)
        self.assertEqual(undo["contentRevision"], fresh["contentRevision"])
        self.assertEqual(undo["revision"], 3)
        self.assertEqual(undo["project"], fresh["project"])
        self.assertEqual(self.get_json()["project"], FRESH_PROJECT)

        self.assertRefused(instance.ask("undo", expectedRevision=3, changeId="u2"),
                           "NO_UNDO", "No MCP change is available to undo")


def with_change(project, change):
    changed = copy.deepcopy(project)
    change(changed)
    return changed


def first_pattern(project):
    return project["sections"][0]["sequence"][0]


def set_row(project, row, steps):
    first_pattern(project)["instruments"][row] = steps


def rename_row(project, old, new):
    rows = first_pattern(project)["instruments"]
    rows[new] = rows.pop(old)


class ValidateJsonMessages(BridgeClientTest):
    def test_messages(self):
        fresh = self.get_json()
        base = fresh["project"]
        base["sections"][0]["name"] = "Verse"

        def section(project):
            return project["sections"][0]

        cases = [
            # (what, change, expected message or None for a valid project)
            ("valid", lambda p: None, None),
            ("repeat counts written as 2.0", lambda p: (section(p).update(repeatCount=2.0),
                                                        first_pattern(p).update(repeatCount=2.0)), None),
            # The bridge makes whole numbers integers before the product sees them.
            ("whole numbers written as 50.0 and 0.0", lambda p: (section(p).update(humanize=50.0),
                                                                 p.update(activeSectionIndex=0.0)), None),
            ("null playback mode", lambda p: p.update(sectionPlaybackMode=None), None),
            ("a second section named Init", lambda p: p["sections"].append(dict(section(p), name="Init")), None),
            ("a group of two hits and fifteen rests", lambda p: set_row(p, "BD", "[xx]" + "." * 15), None),
            ("a pattern name with spaces around it", lambda p: first_pattern(p).update(name=" Beat "), None),
            ("note layers in a pattern", lambda p: first_pattern(p).update(note_layers={}),
             "Portable Vexla projects cannot change output routing"),
            ("an octave offset deep in an array", lambda p: section(p).update(sequence=section(p)["sequence"] + [{"octaveOffset": 1}]),
             "Portable Vexla projects cannot change output routing"),
            ("an unknown top-level key", lambda p: p.update(tempo=120),
             "Portable Vexla project contains unsupported fields"),
            ("no sections", lambda p: p.update(sections=[]),
             "Portable Vexla projects require 1 to 32 sections"),
            ("33 sections", lambda p: p.update(sections=[dict(section(p), name="S%d" % i) for i in range(33)]),
             "Portable Vexla projects require 1 to 32 sections"),
            ("active section 0.5", lambda p: p.update(activeSectionIndex=0.5),
             "Portable Vexla activeSectionIndex is invalid"),
            ("active section beyond the sections", lambda p: p.update(activeSectionIndex=1),
             "Portable Vexla activeSectionIndex is invalid"),
            ("no active section", lambda p: p.pop("activeSectionIndex"),
             "Portable Vexla activeSectionIndex is invalid"),
            ("an unknown playback mode", lambda p: p.update(sectionPlaybackMode="shuffle"),
             "Portable Vexla sectionPlaybackMode is invalid"),
            ("an unknown section key", lambda p: section(p).update(colour="red"),
             "Vexla section 1 contains unsupported fields"),
            ("section repeat count 9", lambda p: section(p).update(repeatCount=9),
             "Section repeatCount must be an integer from 1 to 8"),
            ("a first section named Init", lambda p: section(p).update(name="Init"),
             "Each Vexla section requires a canonical name without surrounding whitespace; the first section cannot be named Init"),
            ("a section name with a leading space", lambda p: section(p).update(name=" Verse"),
             "Each Vexla section requires a canonical name without surrounding whitespace; the first section cannot be named Init"),
            ("speed 5", lambda p: section(p).update(speed=5), "speed must be an integer from 0 to 4."),
            ("humanize 50.5", lambda p: section(p).update(humanize=50.5), "humanize must be an integer from 0 to 100."),
            ("drift -1", lambda p: section(p).update(drift=-1), "drift must be an integer from 0 to 100."),
            ("no chaos", lambda p: section(p).pop("chaos"), "chaos must be an integer from 0 to 100."),
            ("an empty chain", lambda p: section(p).update(sequence=[]),
             "Each Vexla section requires 1 to 16 patterns"),
            ("17 patterns", lambda p: section(p).update(sequence=section(p)["sequence"] * 17),
             "Each Vexla section requires 1 to 16 patterns"),
            ("an unknown pattern key", lambda p: first_pattern(p).update(tags=[]),
             "Vexla pattern contains unsupported fields"),
            ("pattern repeat count 0", lambda p: first_pattern(p).update(repeatCount=0),
             "Pattern repeatCount must be an integer from 1 to 8"),
            ("a blank pattern name", lambda p: first_pattern(p).update(name="   "),
             "Each Vexla pattern requires a valid name"),
            ("a chance that is no step of 5", lambda p: first_pattern(p).update(probabilities={"BD": [7] * 16}),
             "Chance must be an integer from 0 to 100 in steps of 5."),
            ("no rows", lambda p: first_pattern(p).update(instruments={}),
             "Each Vexla pattern requires instrument rows"),
            ("a lower-case row key", lambda p: rename_row(p, "BD", "bd"),
             "Vexla instrument must be BD, SN, D1, D2, CH, or OH"),
            ("a row of 15 steps", lambda p: set_row(p, "SN", "." * 15),
             "Each Vexla instrument row must contain exactly 16 valid steps"),
            ("a row of 32 steps", lambda p: set_row(p, "SN", "x" * 32),
             "Each Vexla instrument row must contain exactly 16 valid steps"),
            ("an empty group", lambda p: set_row(p, "CH", "[]" + "." * 15),
             "Each Vexla instrument row must contain exactly 16 valid steps"),
            ("a group of ten hits", lambda p: set_row(p, "CH", "[xxxxxxxxxx]" + "." * 15),
             "Each Vexla instrument row must contain exactly 16 valid steps"),
            ("the digit 1 as a step", lambda p: set_row(p, "OH", "1" + "." * 15),
             "Each Vexla instrument row must contain exactly 16 valid steps"),
        ]

        answers = self.instance.ask_all([("validate_json", {"project": with_change(base, change)})
                                         for _, change, _ in cases])
        for (what, change, message), answer in zip(cases, answers):
            with self.subTest(what):
                self.assertEqual(answer["revision"], fresh["revision"])
                self.assertEqual(answer["contentRevision"], fresh["contentRevision"])
                if message is None:
                    self.assertOk(answer, False)
                    self.assertTrue(canonical_order(answer["project"]))
                    # 2.0 comes back as the integer 2, which Python counts as equal.
                    self.assertEqual(answer["project"], with_change(base, change))
                else:
                    self.assertRefused(answer, "VALIDATION_FAILED", message)

        self.assertRefused(self.instance.ask("validate_json", project=[base]),
                           "INVALID_REQUEST", "This operation requires a project object")
        self.assertEqual(self.get_json()["project"], FRESH_PROJECT)


class Transactions(BridgeClientTest):
    def prepare(self, transaction_id, project):
        current = self.get_json()
        answer = self.instance.ask("prepare_set", expectedRevision=current["revision"],
                                   transactionId=transaction_id, changeId=transaction_id + "-change",
                                   project=project)
        self.assertOk(answer, False)
        self.assertEqual(answer["changeId"], transaction_id + "-change")
        self.assertEqual(answer["project"], current["project"])
        return answer

    def status(self):
        answer = self.instance.ask("get_transaction_status")
        self.assertOk(answer, False)
        self.assertIsNone(answer["project"])
        return answer["payload"]

    def test_prepare_commit_finalize_and_rollback(self):
        instance = self.instance
        before = self.get_json()
        candidate = with_change(before["project"], lambda p: p["sections"][0].update(name="Chorus", chaos=40))

        self.prepare("t1", candidate)
        status = self.status()
        self.assertEqual((status["phase"], status["transactionId"], status["changeId"]), ("PREPARED", "t1", "t1-change"))
        self.assertAlmostEqual(status["leaseUntilMs"], instance.now_ms() + LEASE_MS, delta=5000)
        self.assertEqual((status["currentRevision"], status["currentContentRevision"]),
                         (before["revision"], before["contentRevision"]))
        self.assertEqual(status["currentJson"], before["project"])
        self.assertEqual(status["nextRevision"], before["revision"] + 1)
        self.assertEqual(status["nextJson"], candidate)
        self.assertEqual(self.get_json()["project"], before["project"], "prepare_set applies nothing")

        self.assertRefused(instance.ask("set_json", expectedRevision=before["revision"], changeId="s1", project=candidate),
                           "TRANSACTION_BUSY", "Another MCP transaction is active")
        self.assertRefused(instance.ask("commit", transactionId="t1", changeId="other"),
                           "CHANGE_ID_MISMATCH", "changeId does not match the transaction")
        self.assertRefused(instance.ask("finalize", transactionId="t1"),
                           "TRANSACTION_NOT_COMMITTED", "Transaction must be committed first")

        commit = instance.ask("commit", transactionId="t1")
        self.assertOk(commit, True)
        self.assertEqual(commit["project"], candidate)
        self.assertEqual(commit["revision"], before["revision"] + 1)
        self.assertEqual(self.status()["phase"], "COMMITTED")
        replay = instance.ask("commit", transactionId="t1", changeId="t1-change")
        self.assertOk(replay, True)
        self.assertEqual(replay["revision"], commit["revision"], "a replayed commit applies nothing")

        self.assertOk(instance.ask("finalize", transactionId="t1"), False)
        self.assertOk(instance.ask("finalize", transactionId="t1"), False)
        status = self.status()
        self.assertEqual((status["phase"], status["transactionId"], status["leaseUntilMs"], status["nextJson"]),
                         ("IDLE", "", 0, None))
        self.assertEqual(self.get_json()["project"], candidate)

        rollback = instance.ask("rollback", transactionId="t1")
        self.assertOk(rollback, True)
        self.assertEqual(rollback["changeId"], "t1-change")
        self.assertEqual(rollback["project"], before["project"])
        self.assertEqual(rollback["contentRevision"], before["contentRevision"])
        self.assertOk(instance.ask("rollback", transactionId="t1"), False)
        self.assertEqual(self.get_json()["project"], before["project"])

        current = self.get_json()["revision"]
        self.assertRefused(instance.ask("commit", transactionId="t1"),
                           "DUPLICATE_TRANSACTION", "transactionId has already completed")
        self.assertRefused(instance.ask("prepare_set", expectedRevision=current, transactionId="t1",
                                        changeId="fresh", project=candidate),
                           "DUPLICATE_TRANSACTION", "transactionId has already been used")
        self.assertRefused(instance.ask("undo", expectedRevision=current, changeId="u1"),
                           "NO_UNDO", "No MCP change is available to undo")

        # A prepared transaction that is taken back leaves nothing behind.
        self.prepare("t2", candidate)
        aborted = instance.ask("abort_transaction", transactionId="t2")
        self.assertOk(aborted, False)
        self.assertEqual(aborted["project"], before["project"])
        self.assertEqual(self.status()["phase"], "IDLE")

    def test_a_committed_transaction_left_alone_is_rolled_back(self):
        instance = self.instance
        before = self.get_json()
        candidate = with_change(before["project"], lambda p: p["sections"][0].update(name="Bridge", speed=4))
        self.prepare("lapse", candidate)
        commit = instance.ask("commit", transactionId="lapse")
        self.assertOk(commit, True)
        self.assertNotEqual(commit["contentRevision"], before["contentRevision"])

        instance.advance_clock(LEASE_MS + 1000)
        end = time.monotonic() + 10
        status = self.status()
        while status["phase"] != "IDLE" and time.monotonic() < end:
            status = self.status()
        self.assertEqual(status["phase"], "IDLE")
        self.assertEqual((status["lastRecoveryTransactionId"], status["lastRecoveryError"]), ("lapse", ""))
        self.assertEqual(status["currentContentRevision"], before["contentRevision"])
        self.assertEqual(status["currentJson"], before["project"])
        self.assertEqual(self.get_json()["project"], before["project"])

        self.assertRefused(instance.ask("commit", transactionId="lapse"),
                           "DUPLICATE_TRANSACTION", "transactionId has already completed")
        late = instance.ask("rollback", transactionId="lapse")
        self.assertOk(late, False)
        self.assertEqual(late["project"], before["project"])


PROFILE_ID = re.compile(r"^user_[0-9a-f]{32}$")


class OutputProfileOperations(BridgeClientTest):
    def profiles_folder(self):
        return os.path.join(self.instance.home, ".config", "TROVIK", "Vexla", "profiles")

    def profile_file(self, profile_id):
        return os.path.join(self.profiles_folder(), profile_id + ".json")

    def operation(self, name, **payload):
        answer = self.instance.ask(name, payload=payload)
        self.assertIsNone(answer["project"])
        self.assertEqual(answer["changeId"], "")
        return answer

    def succeeds(self, name, content_changed, **payload):
        answer = self.operation(name, **payload)
        self.assertOk(answer, content_changed)
        return answer["payload"]

    def fails(self, name, code, message, **payload):
        answer = self.operation(name, **payload)
        self.assertFalse(answer["ok"], answer)
        self.assertEqual((answer["errorCode"], answer["errorMessage"]), (code, message))
        self.assertFalse(answer["contentChanged"])
        return answer["payload"]

    def assertStored(self, entry):
        """The profile's file: private, and its SHA-256 is the revision the operation reported."""
        path = self.profile_file(entry["profileId"])
        self.assertEqual(mode_of(path), 0o600)
        self.assertEqual(mode_of(self.profiles_folder()), 0o700)
        self.assertEqual(sha256_of_file(path), entry["revision"])
        with open(path, "rb") as f:
            stored = json.loads(f.read().decode("utf-8"))
        self.assertEqual(stored, dict(entry["profile"], id=entry["profileId"]))

    def test_the_seven_operations(self):
        listed = self.succeeds("vexla_list_output_profiles", False)
        self.assertEqual(listed["activeProfileId"], "gm_standard")
        profiles = listed["profiles"]
        self.assertEqual(len(profiles), 28)
        self.assertEqual([p["profileId"] for p in profiles[:2]], ["gm_standard", "multi_channel"])
        for entry in profiles:
            self.assertEqual(list(entry.keys()), ["profileId", "revision", "isFactory", "isActive", "profile"])
            self.assertTrue(entry["isFactory"])
            self.assertEqual(entry["isActive"], entry["profileId"] == "gm_standard")
            self.assertRegex(entry["revision"], r"^[0-9a-f]{64}$")
            self.assertNotIn("id", entry["profile"])
        self.assertFalse(os.path.exists(self.profiles_folder()), "factory profiles live in no file")

        factory = self.succeeds("vexla_get_output_profile", False, profileId="  gm_standard ")
        self.assertEqual(factory, profiles[0])
        self.fails("vexla_get_output_profile", "INVALID_REQUEST", "profileId is required", profileId=5)
        self.fails("vexla_get_output_profile", "OUTPUT_PROFILE_NOT_FOUND", "Output profile does not exist", profileId="user_missing")

        body = dict(factory["profile"], name="Client Kit", vendor="Client")
        self.assertEqual(self.succeeds("vexla_validate_output_profile", False, profile=body), {"valid": True, "errors": []})
        invalid = self.succeeds("vexla_validate_output_profile", False, profile=dict(body, id="user_x"))
        self.assertFalse(invalid["valid"])
        self.assertTrue(invalid["errors"])
        self.assertEqual(list(invalid["errors"][0].keys()), ["path", "message"])

        refused = self.fails("vexla_create_output_profile", "VALIDATION_FAILED", invalid["errors"][0]["message"], profile=dict(body, id="user_x"))
        self.assertEqual(refused, invalid)
        self.fails("vexla_create_output_profile", "INVALID_REQUEST", "activate must be a boolean", profile=body, activate="yes")

        created = self.succeeds("vexla_create_output_profile", True, profile=body)
        self.assertEqual(list(created.keys()), ["activeProfileId", "profile", "contentChanged"])
        self.assertEqual((created["activeProfileId"], created["contentChanged"]), ("gm_standard", True))
        entry = created["profile"]
        self.assertRegex(entry["profileId"], PROFILE_ID)
        self.assertEqual((entry["isFactory"], entry["isActive"]), (False, False))
        self.assertEqual(entry["profile"]["name"], "Client Kit")
        self.assertStored(entry)
        profile_id = entry["profileId"]
        self.assertEqual(self.succeeds("vexla_get_output_profile", False, profileId=profile_id), entry)

        # Factory profiles are read-only, whatever the revision.
        self.fails("vexla_update_output_profile", "FACTORY_PROFILE_READ_ONLY", "Factory output profiles cannot be changed",
                   profileId="gm_standard", expectedRevision=factory["revision"], profile=body)
        self.fails("vexla_delete_output_profile", "FACTORY_PROFILE_READ_ONLY", "Factory output profiles cannot be deleted",
                   profileId="gm_standard", expectedRevision=factory["revision"])

        renamed = dict(body, name="Client Kit 2")
        self.fails("vexla_update_output_profile", "EXPECTED_REVISION_REQUIRED", "expectedRevision must be a SHA-256 revision",
                   profileId=profile_id, profile=renamed)
        self.fails("vexla_update_output_profile", "EXPECTED_REVISION_REQUIRED", "expectedRevision must be a SHA-256 revision",
                   profileId=profile_id, expectedRevision=entry["revision"][:63], profile=renamed)
        self.fails("vexla_update_output_profile", "REVISION_CONFLICT", "Output profile changed after it was read",
                   profileId=profile_id, expectedRevision=factory["revision"], profile=renamed)
        unchanged = self.succeeds("vexla_update_output_profile", False, profileId=profile_id,
                                  expectedRevision=entry["revision"], profile=body)
        self.assertEqual((unchanged["profile"], unchanged["contentChanged"]), (entry, False))

        updated = self.succeeds("vexla_update_output_profile", True, profileId=profile_id,
                                expectedRevision=entry["revision"].upper(), profile=renamed)
        self.assertEqual(updated["contentChanged"], True)
        self.assertNotEqual(updated["profile"]["revision"], entry["revision"])
        self.assertEqual(updated["profile"]["profile"]["name"], "Client Kit 2")
        self.assertStored(updated["profile"])
        self.fails("vexla_update_output_profile", "REVISION_CONFLICT", "Output profile changed after it was read",
                   profileId=profile_id, expectedRevision=entry["revision"], profile=body)
        revision = updated["profile"]["revision"]

        self.fails("vexla_set_active_output_profile", "INVALID_REQUEST", "profile activation flags must be booleans",
                   profileId=profile_id, preserveForRollback="no")
        self.assertEqual(self.succeeds("vexla_set_active_output_profile", True, profileId=profile_id),
                         {"activeProfileId": profile_id, "contentChanged": True})
        self.assertEqual(self.succeeds("vexla_set_active_output_profile", False, profileId=profile_id),
                         {"activeProfileId": profile_id, "contentChanged": False})
        listed = self.succeeds("vexla_list_output_profiles", False)
        self.assertEqual(listed["activeProfileId"], profile_id)
        self.assertEqual([p["profileId"] for p in listed["profiles"] if p["isActive"]], [profile_id])
        self.assertIn(updated["profile"], [dict(p, isActive=False) for p in listed["profiles"]])

        self.fails("vexla_delete_output_profile", "OUTPUT_PROFILE_REPLACEMENT_REQUIRED",
                   "This output profile is active; select a replacement before deleting it",
                   profileId=profile_id, expectedRevision=revision)
        self.fails("vexla_delete_output_profile", "INVALID_REPLACEMENT_PROFILE",
                   "Replacement profile must differ from the deleted profile",
                   profileId=profile_id, expectedRevision=revision, replacementProfileId=profile_id)
        self.assertTrue(os.path.isfile(self.profile_file(profile_id)))
        deleted = self.succeeds("vexla_delete_output_profile", True, profileId=profile_id,
                                expectedRevision=revision, replacementProfileId=" multi_channel ")
        self.assertEqual(deleted, {"activeProfileId": "multi_channel", "profileId": profile_id,
                                   "deleted": True, "contentChanged": True})
        self.assertFalse(os.path.exists(self.profile_file(profile_id)))
        self.fails("vexla_get_output_profile", "OUTPUT_PROFILE_NOT_FOUND", "Output profile does not exist", profileId=profile_id)

        listed = self.succeeds("vexla_list_output_profiles", False)
        self.assertEqual(listed["activeProfileId"], "multi_channel")
        self.assertEqual([p["profileId"] for p in listed["profiles"]], [p["profileId"] for p in profiles])
        # The replacement, a factory kit, learned the notes that the song's chips name and it
        # lacked, as a restore teaches them; every other entry is as it was.
        self.assertEqual([p["revision"] for p in listed["profiles"] if p["profileId"] != "multi_channel"],
                         [p["revision"] for p in profiles if p["profileId"] != "multi_channel"])
        before = next(p for p in profiles if p["profileId"] == "multi_channel")["profile"]["instruments"]
        after = next(p for p in listed["profiles"] if p["profileId"] == "multi_channel")["profile"]["instruments"]
        self.assertEqual(list(after.keys()), list(before.keys()))
        learned = 0
        for code, row in after.items():
            kept = len(before[code]["notes"])
            self.assertEqual((row["notes"][:kept], row["labels"][:kept]), (before[code]["notes"], before[code]["labels"]))
            self.assertEqual(row["labels"][kept:], ["Saved MIDI %d" % note for note in row["notes"][kept:]])
            learned += len(row["notes"]) - kept
        self.assertGreater(learned, 0)

        self.assertRefused(self.instance.ask("vexla_list_output_profiles"),
                           "INVALID_REQUEST", "This operation requires a payload object")
        # Profile operations leave the song alone.
        self.assertEqual(self.get_json()["revision"], 1)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    HOST_EXECUTABLE = sys.argv.pop(1)
    unittest.main()
