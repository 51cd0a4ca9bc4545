#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The brivo-cli examples of the README run as written on examples/sample.txt: each
command line of its brivo-cli and "Moving data in and out" sections succeeds with the sample as the log in use (and as
~/other.txt), and each "$ " transcript prints what the README shows.

Run by CTest with BRIVO_CLI (the program) and BRIVO_SOURCE (the source folder) in the
environment."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

CLI = os.environ["BRIVO_CLI"]
SOURCE = os.environ["BRIVO_SOURCE"]
SAMPLE = os.path.join(SOURCE, "examples", "sample.txt")


def section_blocks():
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        text = f.read()
    blocks = []
    for title in ("brivo-cli", "Moving data in and out"):
        section = text.split(f"\n## {title}\n", 1)[1].split("\n## ", 1)[0]
        blocks += [block.strip("\n").split("\n") for block in re.findall(r"\n```\n(.*?)```\n", section, re.S)]
    return blocks


class ReadmeExamples(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="brivo-readme-")
        os.makedirs(os.path.join(self.home, "Documents"))
        shutil.copy(SAMPLE, os.path.join(self.home, "Documents", "Brivo.txt"))
        shutil.copy(SAMPLE, os.path.join(self.home, "other.txt"))
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        PATH=os.path.dirname(CLI) + os.pathsep + os.environ["PATH"])
        self.env.pop("NO_COLOR", None)

    def tearDown(self):
        shutil.rmtree(self.home)

    def bash(self, line, cwd):
        return subprocess.run(["bash", "-c", line], capture_output=True, text=True, env=self.env, cwd=cwd)

    def test_every_command_line_runs(self):
        lines = [line[line.index("brivo-cli"):] for block in section_blocks() if not block[0].startswith("$ ")
                 for line in block if "brivo-cli " in line]
        self.assertGreater(len(lines), 10)
        for line in lines:
            with self.subTest(line=line):
                p = self.bash(line, self.home)
                self.assertEqual(p.returncode, 0, p.stderr)
                if re.match(r"brivo-cli (list|next|tag|filter)\b", line):
                    self.assertNotEqual(p.stdout, "")
                redirect = re.search(r"> (\S+)", line)
                if redirect:
                    self.assertGreater(os.path.getsize(os.path.join(self.home, redirect.group(1))), 0)

    def test_every_transcript_prints_what_it_shows(self):
        transcripts = [block for block in section_blocks() if block[0].startswith("$ ")]
        self.assertTrue(transcripts)
        for block in transcripts:
            command, shown = None, []
            for line in block + ["$ "]:
                if line.startswith("$ "):
                    if command:
                        with self.subTest(command=command):
                            p = self.bash(command, SOURCE)
                            self.assertEqual(p.returncode, 0, p.stderr)
                            self.assertEqual(p.stdout, "\n".join(shown) + "\n")
                    command, shown = line[2:], []
                else:
                    shown.append(line)


if __name__ == "__main__":
    unittest.main(verbosity=2)
