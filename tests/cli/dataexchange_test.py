#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The log's data in and out of brivo-cli: `entries` in each format imported into an empty
log gives the same file back, byte for byte (the fixtures and every line of the fuzz
corpus), the CSV reads with Python's csv module, other trackers' CSV comes in by its
header, and an import adds only what the log does not hold, in one save or not at all.

Run by CTest with BRIVO_CLI (the program) and BRIVO_SOURCE (the source tree)."""

import csv
import io
import json
import os
import shutil
import subprocess
import tempfile
import unittest

CLI = os.environ["BRIVO_CLI"]
SOURCE = os.environ["BRIVO_SOURCE"]
DATA = os.path.join(SOURCE, "tests", "cli", "data")
CORPUS = os.path.join(SOURCE, "tests", "fuzz", "corpus")
FORMATS = ("csv", "tsv", "json", "jsonl")


def is_utf8(data):
    try:
        data.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


class DataExchange(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="brivo-data-")
        self.env = dict(os.environ, HOME=self.dir, XDG_CONFIG_HOME=os.path.join(self.dir, "config"), TZ="UTC")
        self.env.pop("BRIVO_FILE", None)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def run_cli(self, args, status=0, stdin=None):
        p = subprocess.run([CLI] + args, capture_output=True, env=self.env, input=stdin)
        self.assertEqual(p.returncode, status, f"{args}: {p.stderr!r}")
        return p

    def path(self, name):
        return os.path.join(self.dir, name)

    def export(self, log, fmt):
        out = self.path(f"export.{fmt}")
        with open(out, "wb") as f:
            f.write(self.run_cli(["--file", log, "--format", fmt, "entries"]).stdout)
        return out

    def imported(self, source, fmt, name="imported.txt"):
        log = self.path(name)
        if os.path.exists(log):
            os.remove(log)
        self.run_cli(["--file", log, "--format", fmt, "import", source])
        with open(log, "rb") as f:
            return f.read()

    def own_form(self, source_log):
        """The log as Brivo writes it: its entries through tsv into an empty log."""
        return self.imported(self.export(source_log, "tsv"), "tsv", "own.txt")

    def logs(self):
        """Fixtures, and a log of every line of the fuzz corpus."""
        for name in ("log.txt", "quoting.txt", "wide.txt", "history.txt", "illformed.txt"):
            yield name, os.path.join(DATA, name)
        yield "sample.txt", os.path.join(SOURCE, "examples", "sample.txt")
        for folder in ("logfile", "paste"):
            for name in sorted(os.listdir(os.path.join(CORPUS, folder))):
                with open(os.path.join(CORPUS, folder, name), "rb") as f:
                    data = f.read()
                log = self.path(f"corpus-{folder}-{name}.txt")
                with open(log, "wb") as f:
                    f.write(data)
                yield f"corpus {folder}/{name}", log

    def test_an_export_imported_into_an_empty_log_gives_the_same_file(self):
        for name, log in self.logs():
            own = self.own_form(log)
            own_log = self.path("own-kept.txt")
            with open(own_log, "wb") as f:
                f.write(own)
            for fmt in FORMATS:
                # JSON and CSV are UTF-8: a log with other bytes comes back with U+FFFD.
                if fmt != "tsv" and not is_utf8(own):
                    continue
                with self.subTest(log=name, format=fmt):
                    self.assertEqual(self.imported(self.export(own_log, fmt), fmt), own)

    def test_a_large_import_into_a_new_or_empty_log_in_any_order(self):
        # More than one block of lines on their way to the new file, quoted cells among them.
        lines, rows = [], ["date,time,subject,number,tags"]
        for k in range(40000):
            day, minute = divmod(k, 1440)
            date = "%04d-%02d-%02d" % (2000 + day // 336, 1 + day // 28 % 12, 1 + day % 28)
            hhmm = "%02d:%02d" % divmod(minute, 60)
            subject = 'say "hi", %d' % k if k % 7 == 0 else "entry %d" % k
            lines.append(b"%sT%s\t%s\t%d\ttag%d\r\n" % (date.encode(), hhmm.encode(), subject.encode(), k, k % 5))
            cell = '"%s"' % subject.replace('"', '""') if k % 7 == 0 else subject
            rows.append("%s,%s,%s,%d,tag%d" % (date, hhmm, cell, k, k % 5))
        # Lines out of date order are kept in the order given, as the file is.
        for order, body, expected in (("sorted", rows[1:], b"".join(lines)),
                                      ("reversed", rows[:0:-1], b"".join(lines[::-1]))):
            source = self.path(f"{order}.csv")
            with open(source, "w", encoding="utf-8", newline="") as f:
                f.write("\n".join([rows[0]] + body) + "\n")
            for existing in (None, b""):
                with self.subTest(order=order, existing=existing):
                    log = self.path("big.txt")
                    if os.path.exists(log):
                        os.remove(log)
                    if existing is not None:
                        with open(log, "wb") as f:
                            f.write(existing)
                    self.run_cli(["--file", log, "import", source])
                    with open(log, "rb") as f:
                        self.assertEqual(f.read(), expected)
                    self.assertEqual([n for n in os.listdir(self.dir) if "big" in n], ["big.txt"])  # no temporary file

    def test_line_breaks_in_an_imported_field_become_blanks(self):
        # At the start, the end, and either side of an eight-byte word of the field.
        source = self.path("breaks.json")
        with open(source, "w", encoding="utf-8") as f:
            json.dump([{"date": "2024-01-02", "subject": "abcdefg\t", "tags": ["x\ty", "12345678\r\n"]},
                       {"date": "2024-01-03", "subject": "\tabcdefghij\tk\nl"}], f)
        log = self.path("breaks.txt")
        self.run_cli(["--file", log, "import", source])
        with open(log, "rb") as f:
            self.assertEqual(f.read(), b"2024-01-02\tabcdefg \t0\tx y\t12345678  \r\n"
                                       b"2024-01-03\t abcdefghij k l\t0\r\n")

    def test_an_import_reads_a_named_pipe_whole(self):
        fifo = self.path("rows.csv")
        os.mkfifo(fifo)
        writer = subprocess.Popen(["sh", "-c", f"printf 'date,subject\\n2024-01-02,x\\n2024-01-03,y\\n' > '{fifo}'"])
        log = self.path("piped.txt")
        p = subprocess.run([CLI, "--file", log, "import", fifo], capture_output=True, env=self.env, timeout=20)
        writer.wait(timeout=20)
        self.assertEqual(p.returncode, 0, p.stderr)
        with open(log, "rb") as f:
            self.assertEqual(f.read(), b"2024-01-02\tx\t0\r\n2024-01-03\ty\t0\r\n")

    def test_every_output_repairs_ill_formed_utf8_alike(self):
        # Each byte that starts no character becomes one U+FFFD, as the window shows it.
        log = self.path("bytes.txt")
        with open(log, "wb") as f:
            f.write(b"2024-06-01\tcut \xe2\x82 short\t1\tt\xffag\r\n")
        subject, tag = "cut \ufffd\ufffd short", "t\ufffdag"
        rows = list(csv.reader(io.StringIO(self.run_cli(["--file", log, "--format", "csv", "entries"])
                                           .stdout.decode("utf-8"), newline="")))
        self.assertEqual(rows[1][2:], [subject, "1", tag])
        for fmt in ("json", "jsonl"):
            entry = json.loads(self.run_cli(["--file", log, "--format", fmt, "entries"]).stdout.decode("utf-8").strip()
                               .removeprefix("[").removesuffix("]"))
            self.assertEqual((entry["subject"], entry["tags"]), (subject, [tag]), fmt)
        listed = json.loads(self.run_cli(["--file", log, "--format", "json", "list"]).stdout.decode("utf-8"))
        self.assertEqual((listed[0]["subject"], listed[0]["tags"], listed[0]["cells"][2]), (subject, [tag], subject))

    def test_the_csv_reads_back_as_the_entries_with_their_tags(self):
        rows = list(csv.reader(io.StringIO(
            self.run_cli(["--file", os.path.join(DATA, "quoting.txt"), "--format", "csv", "entries"])
            .stdout.decode("utf-8"), newline="")))
        self.assertEqual(rows[0], ["date", "time", "subject", "number", "tags"])
        self.assertIn(["2024-06-01", "", 'Tea, "green"', "2", "tea, hot\\;cup"], rows)
        self.assertIn(["2024-06-12", "07:05", "No tag", "0", ""], rows)
        self.assertIn(["2024-06-08", "", "Tea; black", "3", "tea, hot\\;cup;back\\\\slash"], rows)

    def test_csv_text_cells_never_start_a_formula(self):
        log = self.path("formulas.txt")
        with open(log, "wb") as f:
            f.write(b"2024-01-01\t=HYPERLINK(\"x\")\t-5\t@tag\r\n2024-01-02\t'=quoted\t1\t+1\r\n"
                    b"2024-01-03\tbad \xff byte\t2\r\n")
        text = self.run_cli(["--file", log, "--format", "csv", "entries"]).stdout.decode("utf-8")
        rows = list(csv.reader(io.StringIO(text, newline="")))
        self.assertEqual(rows[1], ["2024-01-01", "", "'=HYPERLINK(\"x\")", "-5", "'@tag"])
        self.assertEqual(rows[2], ["2024-01-02", "", "''=quoted", "1", "'+1"])
        self.assertEqual(rows[3][2], "bad \ufffd byte")
        # tsv and JSON keep the text as it is.
        tsv = self.run_cli(["--file", log, "--format", "tsv", "entries"]).stdout
        self.assertIn(b"\t=HYPERLINK(\"x\")\t-5\t@tag\n", tsv)
        listed = self.run_cli(["--file", log, "--format", "csv", "--now", "2024-01-05T12:00", "list"]).stdout
        self.assertIn(b',"\'=HYPERLINK(""x"")",-5', listed)
        self.assertIn(b",'-Next-,", listed)

    def test_a_habit_trackers_csv_comes_in_by_its_header(self):
        log = self.path("habits.txt")
        self.run_cli(["--file", log, "import", os.path.join(DATA, "habits.csv"),
                      "--map", "date=Date,subject=Habit,tags=Habit,number=Value"])
        with open(log, "rb") as f:
            self.assertEqual(f.read(),
                             b"2024-06-01\tDrink water\t8\tDrink water\r\n2024-06-01\tRead\t30\tRead\r\n"
                             b"2024-06-02\tDrink water\t6\tDrink water\r\n2024-06-02\tWalk, outside\t1\tWalk, outside\r\n"
                             b"2024-06-03\tRead\t45\tRead\r\n")
        stats = self.run_cli(["--file", log, "--format", "tsv", "stats", "read"]).stdout.decode()
        self.assertTrue(stats.splitlines()[1].startswith("Read\t2\t"))

    def test_a_second_import_adds_nothing_and_a_dry_run_writes_nothing(self):
        log = self.path("log.txt")
        shutil.copy(os.path.join(DATA, "log.txt"), log)
        export = self.export(log, "jsonl")
        with open(log, "rb") as f:
            before = f.read()
        p = self.run_cli(["--file", log, "import", export])
        self.assertIn(b"added 0 entries, 6 lines already in the log", p.stderr)
        with open(log, "rb") as f:
            self.assertEqual(f.read(), before)
        # Twice the same entry in the input and once in the log: one more.
        with open(export, "rb") as f:
            first = f.readline()
        twice = self.path("twice.jsonl")
        with open(twice, "wb") as f:
            f.write(first + first)
        p = self.run_cli(["--file", log, "import", twice, "--dry-run"])
        self.assertEqual(p.stdout, b"2023-11-20\tDentist\t80\tHealth\n")
        self.assertIn(b"would add 1 entry, 1 line already in the log", p.stderr)
        with open(log, "rb") as f:
            self.assertEqual(f.read(), before)

    def test_a_refused_row_names_its_line_and_nothing_is_written(self):
        source = self.path("bad.csv")
        with open(source, "w", encoding="utf-8", newline="") as f:
            f.write('date,subject,number\r\n2024-06-01,ok,1\r\n"2024-06-02","two\r\nlines",1.5\r\n'
                    "2024-02-30,bad day,1\r\n2024-06-03,T,25:00\r\n")
        log = self.path("new.txt")
        p = self.run_cli(["--file", log, "import", source], status=1)
        err = p.stderr.decode()
        self.assertIn("line 3 refused: the number '1.5' is not a whole number", err)
        self.assertIn("line 5 refused: '2024-02-30' is not a date", err)
        self.assertIn("line 6 refused: the number '25:00'", err)
        self.assertEqual(sorted(os.listdir(self.dir)), ["bad.csv"])  # no log, no lock file
        self.run_cli(["--file", log, "import", source, "--skip-bad"])
        with open(log, "rb") as f:
            self.assertEqual(f.read(), b"2024-06-01\tok\t1\r\n")

    def test_dates_in_other_forms_and_lines_on_stdin(self):
        log = self.path("dates.txt")
        self.run_cli(["--file", log, "--format", "csv", "import", "-", "--date-format", "DD.MM.YYYY"],
                     stdin=b"date,subject\n19.06.2024,Swim\n")
        self.run_cli(["--file", log, "--format", "tsv", "import", "--date-format", "MM/DD/YYYY"],
                     stdin=b"date\tsubject\ttime\n06/18/2024\tRun\t07:45\n")
        self.run_cli(["--file", log, "add", "-"], stdin=b"2024-06-20\tTea\t2\tdrink\n2024-06-21\tTea\t3\n")
        with open(log, "rb") as f:
            self.assertEqual(f.read(), b"2024-06-18T07:45\tRun\t0\r\n2024-06-19\tSwim\t0\r\n"
                                       b"2024-06-20\tTea\t2\tdrink\r\n2024-06-21\tTea\t3\r\n")
        rows = [json.loads(line) for line in
                self.run_cli(["--file", log, "--format", "jsonl", "entries", "--after", "2024-06-19"]).stdout.splitlines()]
        self.assertEqual(rows, [{"date": "2024-06-20", "time": None, "subject": "Tea", "number": 2, "tags": ["drink"]},
                                {"date": "2024-06-21", "time": None, "subject": "Tea", "number": 3, "tags": []}])

    def test_report_sums_each_period_per_tag(self):
        log = os.path.join(DATA, "log.txt")
        out = self.run_cli(["--file", log, "--format", "tsv", "report", "--by", "month"]).stdout.decode()
        self.assertEqual(out, "Period\tTag\tCount\tSum\tMean\n2023-11\tHealth\t1\t80\t80.0\n"
                              "2024-05\tHealth\t1\t120\t120.0\n2024-06\tspa\t1\t0\t0.0\n2024-06\tsport\t3\t8\t2.7\n")
        weeks = json.loads(self.run_cli(["--file", log, "--format", "json", "report", "--by", "week",
                                         "--tag", "SPORT"]).stdout)
        self.assertEqual(weeks, [{"period": "2024-06-03", "tag": "sport", "count": 1, "sum": 0, "mean": 0.0},
                                 {"period": "2024-06-10", "tag": "sport", "count": 1, "sum": 3, "mean": 3.0},
                                 {"period": "2024-06-17", "tag": "sport", "count": 1, "sum": 5, "mean": 5.0}])


if __name__ == "__main__":
    unittest.main(verbosity=2)
