#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""brivo-cli due --notify against a real session bus: a dbus-daemon of the test's own with
python3-dbusmock's notification server on it. Needs BRIVO_CLI."""

import os
import shutil
import subprocess
import tempfile
import unittest

import dbus
import dbusmock

CLI = os.environ["BRIVO_CLI"]
NOW = "--now=2027-01-02T09:00"
LOG = (
    "2026-12-01\tFuel\t30\tfuel\n2026-12-15\tFuel\t30\tfuel\n"  # every 14 days: overdue by 4
    "2026-12-31\tTea\t0\ttea\n2027-01-01\tTea\t0\ttea\n"  # due today
    "2026-12-29\tRun\t0\tsport\n2027-01-01\tRun\t0\tsport\n"  # due in 2 days
    "2026-12-01\tSpa\t0\tspa\n"  # once: never due
)


class DueNotify(dbusmock.DBusTestCase):
    @classmethod
    def setUpClass(cls):
        cls.start_session_bus()
        cls.bus = cls.get_dbus()

    def setUp(self):
        self.server, self.mock = self.spawn_server_template("notification_daemon", {}, stdout=subprocess.DEVNULL)
        self.home = tempfile.mkdtemp(prefix="brivo-notify-")
        self.log = os.path.join(self.home, "log.txt")
        with open(self.log, "w", encoding="utf-8") as f:
            f.write(LOG)

    def tearDown(self):
        self.server.terminate()
        self.server.wait()
        shutil.rmtree(self.home)

    def run_cli(self, *args, bus=True):
        env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_STATE_HOME=os.path.join(self.home, "state"), TZ="UTC")
        if not bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.home, "no-bus")
        return subprocess.run([CLI, "--file", self.log, NOW, *args], env=env, capture_output=True, timeout=60)

    def notified(self):
        calls = self.mock.GetCalls(dbus_interface=dbusmock.MOCK_IFACE)
        return [(str(c[2][3]), str(c[2][4]), [str(a) for a in c[2][5]], str(c[2][6]["desktop-entry"]))
                for c in calls if c[1] == "Notify"]

    def test_one_notification_per_due_tag_and_none_on_a_second_run(self):
        first = self.run_cli("due", "--notify")
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertIn(b"fuel", first.stdout)  # still the list of due, for a cron mail
        self.assertEqual(self.notified(), [
            ("fuel is overdue by 4 days", "Due 2026-12-29, the last on 2026-12-15; every 14 days on average.", [],
             "brivo"),
            ("tea is due today", "Due 2027-01-02, the last on 2027-01-01; every 1 day on average.", [], "brivo"),
        ])
        with open(os.path.join(self.home, "state", "brivo", "notified"), encoding="utf-8") as f:
            self.assertEqual(f.read(), "2027-01-02\tfuel\n2027-01-02\ttea\n")
        second = self.run_cli("due", "--notify")
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertEqual(len(self.notified()), 2)
        # A tag that comes due later the same day is still told, once.
        third = self.run_cli("due", "--notify", "--within", "2")
        self.assertEqual(third.returncode, 0, third.stderr)
        self.assertEqual([n[0] for n in self.notified()][2:], ["sport is due in 2 days"])

    def test_settings_turn_it_off_or_look_ahead(self):
        off = self.run_cli("--set", "Notify=0", "due", "--notify")
        self.assertEqual(off.returncode, 0)
        self.assertIn(b"notifications are off", off.stderr)
        self.assertEqual(self.notified(), [])
        ahead = self.run_cli("--set", "NotifyWithin=2", "due", "--notify")
        self.assertEqual(ahead.returncode, 0, ahead.stderr)
        self.assertEqual(len(self.notified()), 3)

    def test_without_a_bus_it_fails_and_remembers_nothing(self):
        failed = self.run_cli("due", "--notify", bus=False)
        self.assertEqual(failed.returncode, 1)
        self.assertIn(b"no notification sent", failed.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.home, "state", "brivo", "notified")))
        again = self.run_cli("due", "--notify")
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual(len(self.notified()), 2)

    def test_a_record_that_is_a_fifo_blocks_nothing(self):
        folder = os.path.join(self.home, "state", "brivo")
        os.makedirs(folder)
        os.mkfifo(os.path.join(folder, "notified"))
        done = self.run_cli("due", "--notify")  # run_cli's timeout fails the test on a hang
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn(b"the same reminders may come again today", done.stderr)
        self.assertEqual(len(self.notified()), 2)


if __name__ == "__main__":
    unittest.main(verbosity=2)
