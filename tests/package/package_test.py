#!/usr/bin/env python3
"""The Debian package of the build: cpack makes it, dpkg -x installs it into a scratch
root, and what is installed there is checked and run: brivo-cli on the sample log, the
desktop entry, the AppStream metainfo, the manual pages and the bash completion.

Run by CTest with BRIVO_BUILD (the build folder), BRIVO_SOURCE (the source folder) and
BRIVO_VERSION (the project's version) in the environment."""

import gzip
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

BUILD = os.environ["BRIVO_BUILD"]
SOURCE = os.environ["BRIVO_SOURCE"]
VERSION = os.environ["BRIVO_VERSION"]
SAMPLE = os.path.join(SOURCE, "examples", "sample.txt")

FILES = [
    "usr/bin/brivo",
    "usr/bin/brivo-cli",
    "usr/share/applications/brivo.desktop",
    "usr/share/icons/hicolor/scalable/apps/brivo.svg",
    "usr/share/icons/hicolor/48x48/apps/brivo.png",
    "usr/share/metainfo/org.ovanta.Brivo.metainfo.xml",
    "usr/share/man/man1/brivo.1.gz",
    "usr/share/man/man1/brivo-cli.1.gz",
    "usr/share/bash-completion/completions/brivo-cli",
]


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="brivo-package-")
        out = os.path.join(cls.scratch, "out")
        run(["cpack", "-G", "DEB", "-B", out, "--config", os.path.join(BUILD, "CPackConfig.cmake")], cwd=BUILD)
        (deb,) = [os.path.join(out, f) for f in os.listdir(out) if f.endswith(".deb")]
        cls.deb = deb
        cls.root = os.path.join(cls.scratch, "root")
        run(["dpkg", "-x", deb, cls.root])
        home = os.path.join(cls.scratch, "home")
        os.makedirs(home)
        cls.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"), TZ="UTC")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def path(self, name):
        return os.path.join(self.root, name)

    def cli(self, *args):
        return run([self.path("usr/bin/brivo-cli"), *args], env=self.env)

    def test_the_control_fields_name_the_libraries_it_needs(self):
        fields = {f: run(["dpkg-deb", "-f", self.deb, f]).strip() for f in ("Package", "Version", "Depends")}
        self.assertEqual(fields["Package"], "brivo")
        self.assertEqual(fields["Version"], VERSION)
        for needed in ("libqt6widgets6", "libical3", "libacl1", "libstdc++6", "qt6-qpa-plugins"):
            self.assertIn(needed, fields["Depends"])

    def test_it_installs_the_programs_and_the_desktop_files(self):
        for name in FILES:
            self.assertTrue(os.path.isfile(self.path(name)), name)
        for program in ("usr/bin/brivo", "usr/bin/brivo-cli"):
            self.assertTrue(os.access(self.path(program), os.X_OK))
            self.assertNotIn("not found", run(["ldd", self.path(program)]))

    def test_the_installed_brivo_cli_runs_on_the_sample(self):
        self.assertEqual(self.cli("--version").strip(), f"brivo-cli {VERSION}")
        rows = json.loads(self.cli("--file", SAMPLE, "--now", "2024-06-19T12:00", "--format", "json", "tag", "run"))
        self.assertEqual([r["subject"] for r in rows if r["kind"] == "entry"], ["Long run by the river", "Run", "Run", "Run"])
        self.assertIn("BEGIN:VEVENT", self.cli("--file", SAMPLE, "--now", "2024-06-19T12:00", "ics"))

    def test_the_desktop_entry_starts_an_installed_program_with_an_installed_icon(self):
        with open(self.path("usr/share/applications/brivo.desktop"), encoding="utf-8") as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertTrue(os.path.isfile(self.path("usr/bin/" + entry["Exec"].split()[0])))
        self.assertEqual(entry["Exec"], "brivo %f")  # a file dropped on it, or opened with it
        self.assertTrue(os.path.isfile(self.path(f"usr/share/icons/hicolor/scalable/apps/{entry['Icon']}.svg")))
        if shutil.which("desktop-file-validate"):
            run(["desktop-file-validate", self.path("usr/share/applications/brivo.desktop")])

    def test_the_metainfo_is_valid_and_names_the_desktop_entry_and_release(self):
        metainfo = self.path("usr/share/metainfo/org.ovanta.Brivo.metainfo.xml")
        with open(metainfo, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("<launchable type=\"desktop-id\">brivo.desktop</launchable>", text)
        self.assertIn(f'<release version="{VERSION}"', text)
        if not shutil.which("appstreamcli"):
            self.skipTest("no appstreamcli")
        run(["appstreamcli", "validate", "--no-net", "--strict", metainfo])

    def test_the_manual_pages_name_every_command_and_option(self):
        with gzip.open(self.path("usr/share/man/man1/brivo-cli.1.gz"), "rt", encoding="utf-8") as f:
            page = f.read().replace("\\-", "-").replace("\\fB", "").replace("\\fP", "").replace("\\fI", "")
        self.assertTrue(page.startswith(".TH BRIVO-CLI 1 "))
        self.assertIn(f'"Brivo {VERSION}"', page)
        usage = self.cli("--help")
        commands = re.findall(r"^  ([a-z][a-z-]*)\b", usage.split("commands:")[1].split("options")[0], re.M)
        options = set(re.findall(r"--[a-z-]+", usage))
        for command in commands:
            self.assertRegex(page, rf"\n(\.BI? \"?)?{command}\b", command)
            options |= set(re.findall(r"--[a-z-]+", self.cli(command, "--help")))
        for option in options:
            self.assertIn(option, page)
        with gzip.open(self.path("usr/share/man/man1/brivo.1.gz"), "rt", encoding="utf-8") as f:
            self.assertTrue(f.read().startswith(".TH BRIVO 1 "))

    def test_bash_completes_commands_options_and_values(self):
        script = self.path("usr/share/bash-completion/completions/brivo-cli")
        usage = self.cli("--help")
        commands = re.findall(r"^  ([a-z][a-z-]*)\b", usage.split("commands:")[1].split("options")[0], re.M)
        cases = {
            "brivo-cli ''": " ".join(commands),
            "brivo-cli --format ''": "table tsv json csv",
            "brivo-cli --color n": "never",
            "brivo-cli --file x --set A=1 f": "filter",
            "brivo-cli filter --n": "--not --nonzero --now",
            "brivo-cli due --w": "--within",
            "brivo-cli tag --w": "",
        }
        for line, expected in cases.items():
            with self.subTest(line=line):
                got = run(["bash", "-c", f'source "{script}"; COMP_WORDS=({line}); COMP_CWORD=$((${{#COMP_WORDS[@]}} - 1));'
                           ' _brivo_cli; echo "${COMPREPLY[*]}"'])
                self.assertEqual(got.strip(), expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
