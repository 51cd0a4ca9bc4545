#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""brivo-cli's formats for other programs, read back with Python's standard library: the
JSON holds the rows of the tsv with typed fields, the CSV reads back to the tsv's cells,
and the iCalendar file holds the Next view's predicted days under stable UIDs.

Run by CTest with BRIVO_CLI (the program), BRIVO_CLI_DATA (tests/cli/data), BRIVO_SAMPLE
(examples/sample.txt) and BRIVO_ICS (0 for a build without the ics command) in the
environment."""

import csv
import io
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

CLI = os.environ["BRIVO_CLI"]
DATA = os.environ["BRIVO_CLI_DATA"]
SAMPLE = os.environ["BRIVO_SAMPLE"]
NOW = "--now=2024-06-19T12:00"
NOW_DAY = "20240619"

LOGS = {
    "log": os.path.join(DATA, "log.txt"),
    "sample": SAMPLE,
    "quoting": os.path.join(DATA, "quoting.txt"),
}

# Every command that prints rows, with arguments that give it rows to print on each log.
COMMANDS = [
    ["list"],
    ["next"],
    ["--set", "NextHeader=t", "next"],
    ["due", "--within", "7"],
    ["due", "--within", "1000"],
    ["filter", "--subject", "a"],
    ["filter", "--untagged"],
    ["filter", "--after", "2024-06-01", "--min", "1"],
    ["filter", "--untagged", "--not", "--nonzero"],
    # Weekday names that put a comma and a quote into the CSV's Date cells.
    ["--set", 'WDay=Su,Mo"TuWeThFrSa', "list"],
]
TAGS = {"log": "sport", "sample": "run", "quoting": "tea, hot;cup"}

DATE = re.compile(r"^\d{4}-\d{2}-\d{2}$")
TIME = re.compile(r"^\d{2}:\d{2}$")


class Cli:
    """Runs brivo-cli with an empty home and settings folder of its own."""

    def __init__(self, home):
        self.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"), TZ="UTC")
        self.env.pop("NO_COLOR", None)

    def run(self, args, status=0):
        p = subprocess.run([CLI] + args, capture_output=True, env=self.env)
        if p.returncode != status:
            raise AssertionError(f"{args}: status {p.returncode}, stderr {p.stderr!r}")
        return p.stdout


def tsv_rows(out):
    lines = out.decode("utf-8").split("\n")
    assert lines[-1] == "", "the tsv ends in a line end"
    return [line.split("\t") for line in lines[:-1]]


def log_entries(path):
    """The entries of a log file as (date, time, subject, number, tags)."""
    entries = []
    with open(path, encoding="utf-8", newline="") as f:
        for line in f.read().split("\r\n"):
            if not line:
                continue
            fields = line.split("\t")
            date, _, time = fields[0].partition("T")
            entries.append((date, time or None, fields[1], int(fields[2]), fields[3:]))
    return entries


def needs_mark(cell):
    """A text cell a spreadsheet would take for a formula (after any run of ')."""
    rest = cell.lstrip("'")
    return rest[:1] in ("=", "+", "-", "@")


def is_number(cell):
    return cell == "-" or re.fullmatch(r"[-+]?\d+(\.\d*)?", cell) is not None


def csv_cells(text):
    """The cells of a CSV as Python reads them, each text cell's formula mark checked and taken off."""
    rows = []
    for row in csv.reader(io.StringIO(text, newline="")):
        cells = []
        for cell in row:
            if cell.startswith("'") and needs_mark(cell[1:]) and not is_number(cell[1:]):
                cells.append(cell[1:])
            else:
                assert not (needs_mark(cell) and not is_number(cell)), f"{cell!r} reads as a formula"
                cells.append(cell)
        rows.append(cells)
    return rows


def snake_case(name):
    return re.sub(r"(?<=[a-z])([A-Z])", r"_\1", name).lower()


def number_or_none(cell):
    return None if cell in ("", "-") else int(cell)


class Formats(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="brivo-formats-")
        self.cli = Cli(self.home)

    def tearDown(self):
        shutil.rmtree(self.home)

    def outputs(self, log, args):
        base = ["--file", LOGS[log], NOW]
        return {fmt: self.cli.run(base + ["--format", fmt] + args) for fmt in ("tsv", "json", "csv")}

    def check_typed(self, row):
        """The typed fields say what the cells show."""
        kind, cells = row["kind"], row["cells"]
        self.assertEqual(len(cells), 4)
        if row["date"] is not None:
            self.assertRegex(row["date"], DATE)
        if kind == "entry":
            self.assertIsInstance(row["number"], int)
            self.assertEqual(row["number"], int(cells[3]))
            self.assertEqual(row["subject"], cells[2])
            self.assertEqual(row["interval"], number_or_none(cells[1]))
            self.assertTrue(row["time"] is None or TIME.match(row["time"]), row)
            self.assertTrue(all(isinstance(t, str) for t in row["tags"]))
        elif kind == "end":
            self.assertEqual(row["interval"], number_or_none(cells[1]))
            self.assertEqual(row["number"], number_or_none(cells[3]))
            self.assertEqual(cells[2], "-Next-")
        elif kind == "tag":
            self.assertEqual(f'{row["tag"]}:{row["count"]}', cells[2])
            self.assertEqual(row["total"], int(cells[3]))
            self.assertEqual(row["interval"], number_or_none(cells[1]))
        else:
            self.assertEqual(kind, "today")
            self.assertEqual(cells[2], "-Today-")

    def check_same_rows(self, out, what):
        tsv = tsv_rows(out["tsv"])
        rows = json.loads(out["json"].decode("utf-8"))
        self.assertIsInstance(rows, list, what)
        self.assertEqual([r["cells"] for r in rows], tsv[1:], what)
        for r in rows:
            self.check_typed(r)
        text = out["csv"].decode("utf-8")
        self.assertTrue(text.endswith("\r\n"), what)
        self.assertEqual(csv_cells(text), tsv, what)
        return rows

    def test_json_and_csv_hold_the_rows_of_the_tsv_for_every_command(self):
        for log in LOGS:
            for args in COMMANDS + [["tag", TAGS[log]]]:
                with self.subTest(log=log, args=args):
                    out = self.outputs(log, args)
                    if out["tsv"] == b"":  # nothing due
                        self.assertEqual(out["csv"], b"")
                        self.assertEqual(json.loads(out["json"]), [])
                    else:
                        self.check_same_rows(out, f"{log} {args}")

    def test_stats_and_chart_give_their_table_in_each_format(self):
        for log in LOGS:
            for args in (["stats"], ["stats", TAGS[log]], ["chart", TAGS[log]]):
                with self.subTest(log=log, args=args):
                    out = self.outputs(log, args)
                    tsv = tsv_rows(out["tsv"])
                    text = out["csv"].decode("utf-8")
                    self.assertEqual(csv_cells(text), tsv)
                    rows = json.loads(out["json"].decode("utf-8"))
                    # One style of keys for every command: lower case, snake_case.
                    keys = [snake_case(name) for name in tsv[0]]
                    self.assertEqual([list(r.keys()) for r in rows], [keys] * (len(tsv) - 1))
                    for row, cells in zip(rows, tsv[1:]):
                        for value, cell in zip(row.values(), cells):
                            if cell == "-":
                                self.assertIsNone(value)
                            elif isinstance(value, str):
                                self.assertEqual(value, cell)
                            else:
                                self.assertEqual(value, float(cell))

    def test_add_prints_the_new_row_in_each_format(self):
        line = '2024-06-18T08:05\tSoup, "hot"\t7\tfood\tnew;tag'
        out = {}
        for fmt in ("tsv", "json", "csv"):
            log = os.path.join(self.home, f"add-{fmt}.txt")
            shutil.copy(LOGS["log"], log)
            out[fmt] = self.cli.run(["--file", log, NOW, "--format", fmt, "add", line])
        (row,) = self.check_same_rows(out, "add")
        self.assertEqual(
            {k: row[k] for k in ("kind", "date", "time", "subject", "number", "tags")},
            {"kind": "entry", "date": "2024-06-18", "time": "08:05", "subject": 'Soup, "hot"', "number": 7,
             "tags": ["food", "new;tag"]})

    def test_the_json_list_holds_every_entry_of_the_file(self):
        for log in LOGS:
            with self.subTest(log=log):
                rows = json.loads(self.cli.run(["--file", LOGS[log], NOW, "--format", "json", "list"]))
                got = [(r["date"], r["time"], r["subject"], r["number"], r["tags"]) for r in rows
                       if r["kind"] == "entry"]
                self.assertEqual(sorted(got, key=repr), sorted(log_entries(LOGS[log]), key=repr))
                self.assertEqual(rows[-1]["kind"], "end")

    def test_the_json_of_a_view_has_its_prediction_and_the_next_view_its_tags(self):
        rows = json.loads(self.cli.run(["--file", LOGS["log"], NOW, "--format", "json", "tag", "sport"]))
        self.assertEqual(rows[-1], {"kind": "end", "date": "2024-06-26", "interval": 7, "number": 4,
                                    "cells": ["[-7]06/26Wed", "7", "-Next-", "4"]})
        rows = json.loads(self.cli.run(["--file", LOGS["log"], NOW, "--format", "json", "next"]))
        self.assertEqual(rows[0], {"kind": "tag", "date": "2024-06-05", "interval": None, "tag": "spa",
                                   "count": 1, "total": 0, "cells": ["[14]06/05Wed", "-", "spa:1", "0"]})
        self.assertEqual(rows[1]["kind"], "today")
        self.assertEqual(rows[1]["date"], "2024-06-19")

    def test_bytes_that_are_not_utf8_still_give_json(self):
        out = self.cli.run(["--file", os.path.join(DATA, "illformed.txt"), NOW, "--format", "json", "list"])
        rows = json.loads(out.decode("utf-8"))  # strict: the output itself is UTF-8
        self.assertEqual(len(rows), 5)
        self.assertIn("\ufffd", rows[0]["subject"])


def unfold(text):
    """The content lines of an iCalendar text (RFC 5545 3.1), each as (name, params, value)."""
    assert text.endswith("\r\n")
    lines = []
    for physical in text.split("\r\n")[:-1]:
        assert len(physical.encode("utf-8")) <= 75, physical
        if physical[:1] in (" ", "\t"):
            lines[-1] += physical[1:]
        else:
            lines.append(physical)
    out = []
    for line in lines:
        head, _, value = line.partition(":")
        name, *params = head.split(";")
        out.append((name, params, value))
    return out


def unescape(value):
    return re.sub(r"\\([\\;,nN])", lambda m: "\n" if m.group(1) in "nN" else m.group(1), value)


def events(text):
    """The VEVENTs of a calendar, each a dict of its properties, checking the nesting."""
    stack, found, current = [], [], None
    for name, params, value in unfold(text):
        if name == "BEGIN":
            stack.append(value)
            if value == "VEVENT":
                current = {}
        elif name == "END":
            assert stack.pop() == value
            if value == "VEVENT":
                found.append(current)
                current = None
        elif current is not None:
            current[name] = (params, value)
        else:
            assert stack == ["VCALENDAR"], (name, stack)
    assert stack == []
    return found


@unittest.skipIf(os.environ.get("BRIVO_ICS") == "0", "built without the ics command")
class Calendar(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="brivo-ics-")
        self.cli = Cli(self.home)

    def tearDown(self):
        shutil.rmtree(self.home)

    def ics(self, log, now=NOW):
        text = self.cli.run(["--file", log, now, "ics"]).decode("utf-8")
        self.assertTrue(text.startswith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"), text[:40])
        # A tag due or overdue says so after its name.
        return {re.sub(r": (due today|overdue by \d+ days?)$", "", unescape(e["SUMMARY"][1])): e
                for e in events(text)}

    def test_one_all_day_event_for_each_predicted_tag_of_the_next_view(self):
        for log in LOGS.values():
            with self.subTest(log=log):
                nxt = json.loads(self.cli.run(["--file", log, NOW, "--format", "json", "next"]))
                predicted = {r["tag"]: r for r in nxt if r["kind"] == "tag" and r["interval"] is not None}
                found = self.ics(log)
                self.assertEqual(set(found), set(predicted))
                for tag, e in found.items():
                    self.assertEqual(e["DTSTART"][0], ["VALUE=DATE"])
                    due = predicted[tag]["date"].replace("-", "")
                    # On today when due or overdue, else on the predicted day.
                    self.assertEqual(e["DTSTART"][1], max(due, NOW_DAY))
                    self.assertIn(f'every {predicted[tag]["interval"]} day', unescape(e["DESCRIPTION"][1]))
                    self.assertRegex(e["DTSTAMP"][1], r"^\d{8}T\d{6}Z$")
                self.assertEqual(len({e["UID"][1] for e in found.values()}), len(found))

    def test_the_uid_of_a_tag_stays_when_its_date_moves(self):
        log = os.path.join(self.home, "log.txt")
        shutil.copy(LOGS["log"], log)
        before = self.ics(log)
        self.cli.run(["--file", log, NOW, "add", "2024-06-19T12:00\tSwim\t1\tsport"])
        after = self.ics(log, "--now=2024-07-02T09:00")
        self.assertEqual(set(before), {"sport", "Health"})
        self.assertEqual({t: e["UID"] for t, e in before.items()}, {t: e["UID"] for t, e in after.items()})
        self.assertNotEqual(before["sport"]["DTSTART"], after["sport"]["DTSTART"])

    def test_texts_are_escaped(self):
        found = self.ics(LOGS["quoting"])
        self.assertEqual(set(found), {"tea, hot;cup", "back\\slash", "üml"})


if __name__ == "__main__":
    unittest.main(verbosity=2)
