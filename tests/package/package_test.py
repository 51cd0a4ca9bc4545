#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Brivo's Debian packages, brivo-cli and brivo, as scripts/package builds them (with the
hardening flags of dpkg-buildflags) in a build folder of their own: lintian finds nothing
wrong in them, brivo-cli installs into a clean root whose only packages are Qt-free, and
what is installed is checked and run: brivo-cli on the sample log, the desktop entry, the
AppStream metainfo, the manual pages, the completions, the copyright and changelog.

Run by CTest with BRIVO_PACKAGE_BUILD (the packages' build folder), BRIVO_SOURCE (the
source folder) and BRIVO_VERSION (the project's version) in the environment."""

import glob
import gzip
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD = os.environ["BRIVO_PACKAGE_BUILD"]
SOURCE = os.environ["BRIVO_SOURCE"]
VERSION = os.environ["BRIVO_VERSION"]
SAMPLE = os.path.join(SOURCE, "examples", "sample.txt")

# What each package must hold besides its copyright and changelog: each program with its
# own manual page and completion.
FILES = {
    "brivo-cli": [
        "usr/bin/brivo-cli",
        "usr/share/man/man1/brivo-cli.1.gz",
        "usr/share/bash-completion/completions/brivo-cli",
        "usr/share/zsh/vendor-completions/_brivo-cli",
        "usr/share/fish/vendor_completions.d/brivo-cli.fish",
    ],
    "brivo": [
        "usr/bin/brivo",
        "usr/share/applications/brivo.desktop",
        "usr/share/icons/hicolor/scalable/apps/brivo.svg",
        "usr/share/icons/hicolor/48x48/apps/brivo.png",
        "usr/share/metainfo/org.ovanta.Brivo.metainfo.xml",
        "usr/share/man/man1/brivo.1.gz",
    ],
}
QT = re.compile(r"qt", re.I)


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


def contents(deb):
    """The regular files and links of a package, as paths without the leading './'."""
    out = run(["dpkg-deb", "-c", deb])
    return {line.split(None, 5)[5].split(" -> ")[0][2:] for line in out.splitlines() if line[0] in "-l"}


def installed_packages():
    """Every package installed on this machine: name -> (fields, its whole status stanza),
    and the names each virtual package is provided by."""
    out = run(["dpkg-query", "-W", "-f", "${Package}\\t${Provides}\\t${Pre-Depends}\\t${Depends}\\n"])
    packages, providers = {}, {}
    for line in out.splitlines():
        name, provides, pre, depends = line.split("\t")
        packages[name] = ", ".join(d for d in (pre, depends) if d)
        for p in filter(None, (p.split("(")[0].strip() for p in provides.split(","))):
            providers.setdefault(p, []).append(name)
    return packages, providers


def closure(depends, packages, providers):
    """The installed packages a Depends field pulls in, through theirs: of each set of
    alternatives, the first one installed (or provided) is taken."""
    seen, todo = set(), [depends]
    while todo:
        for group in filter(None, (g.strip() for g in todo.pop().split(","))):
            names = [a.split("(")[0].strip().split(":")[0] for a in group.split("|")]
            chosen = next((n for n in names if n in packages), None)
            chosen = chosen or next((providers[n][0] for n in names if n in providers), None)
            if chosen is None:
                raise AssertionError(f"nothing installed satisfies {group!r}")
            if chosen not in seen:
                seen.add(chosen)
                todo.append(packages[chosen])
    return seen


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        run([os.path.join(SOURCE, "scripts", "package"), BUILD])
        cls.debs = {}
        for deb in glob.glob(os.path.join(BUILD, "*.deb")):
            cls.debs[run(["dpkg-deb", "-f", deb, "Package"]).strip()] = deb
        cls.scratch = tempfile.mkdtemp(prefix="brivo-package-")
        cls.root = os.path.join(cls.scratch, "root")
        for deb in cls.debs.values():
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

    def field(self, package, name):
        return run(["dpkg-deb", "-f", self.debs[package], name]).strip()

    def test_lintian_finds_no_error_and_no_warning(self):
        result = subprocess.run(["lintian", "-I", "-E", "--pedantic", "--tag-display-limit", "0",
                                 "--fail-on", "error,warning", *self.debs.values()], capture_output=True, text=True)
        tags = [line for line in result.stdout.splitlines() if re.match(r"^[EWIPX]: ", line)]
        if tags:
            print("lintian:", *tags, sep="\n  ", file=sys.stderr)  # the info tags left, for the log
        self.assertEqual([t for t in tags if t[0] in "EW"], [])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_two_packages_from_one_source_split_by_program(self):
        self.assertEqual(sorted(self.debs), ["brivo", "brivo-cli"])
        for package, deb in self.debs.items():
            with self.subTest(package=package):
                self.assertEqual(self.field(package, "Version"), VERSION)
                self.assertEqual(self.field(package, "Source"), "brivo")
                docs = {f"usr/share/doc/{package}/copyright", f"usr/share/doc/{package}/changelog.gz"}
                self.assertLessEqual({*FILES[package], *docs}, contents(deb))
        depends = self.field("brivo", "Depends")
        self.assertIn(f"brivo-cli (= {VERSION})", depends)
        for needed in ("libqt6widgets6", "libqt6charts6", "qt6-qpa-plugins"):
            self.assertIn(needed, depends)
        depends = self.field("brivo-cli", "Depends")
        for needed in ("libical3", "libacl1", "libutf8proc2", "libstdc++6"):
            self.assertIn(needed, depends)
        self.assertNotRegex(depends, QT)

    def test_the_packages_hold_everything_the_build_installs(self):
        # A file installed without a package's component would be in neither.
        every = os.path.join(self.scratch, "every")
        run(["cmake", "--install", BUILD, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=every))
        installed = {os.path.relpath(os.path.join(d, f), every) for d, _, fs in os.walk(every) for f in fs}
        packaged = [contents(deb) for deb in self.debs.values()]
        self.assertEqual(packaged[0] & packaged[1], set())
        self.assertEqual(installed, packaged[0] | packaged[1], "an install() without COMPONENT brivo-cli or brivo")

    def test_brivo_cli_installs_alone_where_no_qt_is(self):
        # A root whose dpkg knows only what brivo-cli's dependencies pull in on this machine:
        # dpkg installs brivo-cli there unforced, and refuses brivo for want of Qt.
        packages, providers = installed_packages()
        cli_needs = closure(self.field("brivo-cli", "Depends"), packages, providers)
        window_needs = closure(self.field("brivo", "Depends").replace(f"brivo-cli (= {VERSION}),", ""), packages,
                               providers)
        print(f"brivo-cli pulls in {len(cli_needs)} packages, brivo {len(window_needs | cli_needs) + 1}",
              file=sys.stderr)
        self.assertEqual([p for p in cli_needs if QT.search(p)], [])
        self.assertIn("libqt6widgets6", window_needs)

        root = os.path.join(self.scratch, "clean")
        admin = os.path.join(root, "var/lib/dpkg")
        for sub in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(admin, sub))
        with open(os.path.join(admin, "status"), "w", encoding="utf-8") as status:
            status.write("\n".join(run(["dpkg-query", "-s", p]) for p in sorted(cli_needs)))
        open(os.path.join(admin, "available"), "w").close()
        dpkg = ["dpkg", f"--root={root}", "--force-not-root"]
        run([*dpkg, "-i", self.debs["brivo-cli"]])
        self.assertIn("install ok installed", run([*dpkg, "-s", "brivo-cli"]))
        refused = subprocess.run([*dpkg, "-i", self.debs["brivo"]], capture_output=True, text=True)
        self.assertNotEqual(refused.returncode, 0)
        self.assertRegex(refused.stderr, r"brivo depends on libqt6\w+ .*\n.*Package libqt6\w+ is not installed")

        program = os.path.join(root, "usr/bin/brivo-cli")
        self.assertNotRegex(run(["readelf", "-d", program]), QT)
        self.assertEqual(run([program, "--version"]).strip(), f"brivo-cli {VERSION}")

    def test_the_programs_are_hardened(self):
        for program in ("usr/bin/brivo", "usr/bin/brivo-cli"):
            with self.subTest(program=program):
                flags = re.findall(r"\(FLAGS_1\)\s+Flags: (.*)", run(["readelf", "-d", self.path(program)]))
                self.assertEqual(flags, ["NOW PIE"])  # -z now, PIE
                self.assertIn("GNU_RELRO", run(["readelf", "-lW", self.path(program)]))  # -z relro
                symbols = run(["nm", "-D", self.path(program)])
                self.assertIn("__stack_chk_fail", symbols)  # -fstack-protector-strong
                self.assertRegex(symbols, r"__\w+_chk\b")  # _FORTIFY_SOURCE
        self.assertNotIn(".comment", run(["readelf", "-SW", self.path("usr/bin/brivo-cli")]))

    def test_copyright_names_the_mit_licence_and_what_is_compiled_in(self):
        with open(self.path("usr/share/doc/brivo/copyright"), encoding="utf-8") as f:
            text = f.read()
        with open(self.path("usr/share/doc/brivo-cli/copyright"), encoding="utf-8") as f:
            self.assertEqual(f.read(), text)
        self.assertTrue(text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        paragraphs = [dict(re.findall(r"^([A-Za-z-]+): ?(.*)$", p, re.M)) for p in text.split("\n\n")]
        licences = {p["License"]: p for p in paragraphs if "License" in p and "Files" not in p}
        files = {p["Files"]: p["License"] for p in paragraphs if "Files" in p}
        self.assertEqual(files, {"*": "Expat", "usr/include/CLI/*": "BSD-3-clause", "usr/include/nlohmann/*": "Expat"})
        self.assertEqual(set(licences), set(files.values()))
        # The licence's text is LICENSE's.
        with open(os.path.join(SOURCE, "LICENSE"), encoding="utf-8") as f:
            licence = f.read()
        expat = re.search(r"^License: Expat\n((?: .*\n)+)", text, re.M).group(1)
        words = lambda t: " ".join(t.replace(" .\n", "\n").split())
        self.assertIn(words(expat), words(licence))
        self.assertIn("Copyright (c) 2026 The Brivo developers", licence)

    def test_the_changelog_is_changelog_md_from_this_version_down(self):
        for package in self.debs:
            with self.subTest(package=package):
                with gzip.open(self.path(f"usr/share/doc/{package}/changelog.gz"), "rt", encoding="utf-8") as f:
                    text = f.read()
                plain = os.path.join(self.scratch, f"{package}.changelog")
                with open(plain, "w", encoding="utf-8") as f:
                    f.write(text)
                self.assertEqual(run(["dpkg-parsechangelog", "-l", plain, "-S", "Version"]).strip(), VERSION)
                self.assertEqual(run(["dpkg-parsechangelog", "-l", plain, "-S", "Source"]).strip(), "brivo")
                self.assertNotIn("Unreleased", text)

    def test_the_changelog_writer(self):
        markdown = os.path.join(self.scratch, "CHANGELOG.md")
        with open(markdown, "w", encoding="utf-8") as f:
            f.write("# Changelog\n\nIntro.\n\n## [Unreleased]\n\n### Added\n\n- Not yet.\n\n"
                    "## [0.2] - 2026-02-03\n\nA paragraph\nof two lines.\n\n### Fixed\n\n- A `code` mark and a "
                    "[link](https://example.invalid) in an item long enough to be wrapped onto a second line\n"
                    "  of the changelog, as its source is.\n- Another.\n\n"
                    "## [0.1] - 2026-01-02\n\n### Added\n\n- The start.\n")
        write = [sys.executable, os.path.join(SOURCE, "packaging", "debchangelog.py"), markdown, "brivo"]
        out = os.path.join(self.scratch, "changelog.gz")
        run([*write, "0.2", "A B <a@b.invalid>", out])
        with gzip.open(out, "rt", encoding="utf-8") as f:
            self.assertEqual(f.read(), """brivo (0.2) unstable; urgency=medium

  * A paragraph of two lines.
  * Fixed:
    - A code mark and a link in an item long enough to be wrapped onto a second
      line of the changelog, as its source is.
    - Another.

 -- A B <a@b.invalid>  Tue, 03 Feb 2026 00:00:00 +0000

brivo (0.1) unstable; urgency=medium

  * Added:
    - The start.

 -- A B <a@b.invalid>  Fri, 02 Jan 2026 00:00:00 +0000
""")
        # A version without its section is an error that says what to do, not a changelog
        # of another version.
        missing = subprocess.run([*write, "0.3", "A B <a@b.invalid>", out], capture_output=True, text=True)
        self.assertNotEqual(missing.returncode, 0)
        self.assertIn("no section for version 0.3", missing.stderr)

    def test_the_user_timer_runs_the_installed_brivo_cli_and_is_not_enabled(self):
        units = self.path("usr/lib/systemd/user")
        with open(os.path.join(units, "brivo-due.service"), encoding="utf-8") as f:
            service = f.read()
        with open(os.path.join(units, "brivo-due.timer"), encoding="utf-8") as f:
            timer = f.read()
        exec_start = re.search(r"^ExecStart=(\S+) (.*)$", service, re.M)
        self.assertEqual(exec_start.group(1), "brivo-cli")  # systemd looks in /usr/local/bin and /usr/bin
        self.assertIn("due --notify", exec_start.group(2))
        for line in ("OnCalendar=daily", "Persistent=true", "WantedBy=timers.target"):
            self.assertIn(line, timer.splitlines())
        # Enabled by the user alone: nothing links it into a target.
        self.assertFalse(os.path.exists(self.path("usr/lib/systemd/user/timers.target.wants")))
        if shutil.which("systemd-analyze"):
            # systemd's own check, on copies that name the brivo-cli of this package.
            check = os.path.join(self.scratch, "units")
            runtime = os.path.join(self.scratch, "runtime")
            os.makedirs(check)
            os.makedirs(runtime, mode=0o700)
            with open(os.path.join(check, "brivo-due.service"), "w", encoding="utf-8") as f:
                f.write(service.replace("ExecStart=brivo-cli", "ExecStart=" + self.path("usr/bin/brivo-cli")))
            shutil.copy(os.path.join(units, "brivo-due.timer"), check)
            run(["systemd-analyze", "--user", "--man=no", "verify", os.path.join(check, "brivo-due.timer"),
                 os.path.join(check, "brivo-due.service")], env=dict(self.env, XDG_RUNTIME_DIR=runtime))

    def test_the_installed_brivo_cli_runs_on_the_sample(self):
        self.assertEqual(self.cli("--version").strip(), f"brivo-cli {VERSION}")
        rows = json.loads(self.cli("--file", SAMPLE, "--now", "2024-06-19T12:00", "--format", "json", "tag", "run"))
        self.assertEqual([r["subject"] for r in rows if r["kind"] == "entry"], ["Long run by the river", "Run", "Run", "Run"])
        self.assertIn("BEGIN:VEVENT", self.cli("--file", SAMPLE, "--now", "2024-06-19T12:00", "ics"))
        for program in ("usr/bin/brivo", "usr/bin/brivo-cli"):
            self.assertNotIn("not found", run(["ldd", self.path(program)]))

    def test_the_desktop_entry_starts_an_installed_program_with_an_installed_icon(self):
        with open(self.path("usr/share/applications/brivo.desktop"), encoding="utf-8") as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertTrue(os.path.isfile(self.path("usr/bin/" + entry["Exec"].split()[0])))
        self.assertEqual(entry["Exec"], "brivo %f")  # a file dropped on it, or opened with it
        self.assertTrue(os.path.isfile(self.path(f"usr/share/icons/hicolor/scalable/apps/{entry['Icon']}.svg")))
        self.assertEqual(entry["MimeType"], "text/tab-separated-values;")
        self.assertIn("log;", entry["Keywords"])
        run(["desktop-file-validate", self.path("usr/share/applications/brivo.desktop")])

    def test_the_metainfo_is_valid_and_names_the_desktop_entry_release_and_licence(self):
        metainfo = self.path("usr/share/metainfo/org.ovanta.Brivo.metainfo.xml")
        with open(metainfo, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("<launchable type=\"desktop-id\">brivo.desktop</launchable>", text)
        self.assertIn(f'<release version="{VERSION}"', text)
        self.assertIn("<project_license>MIT</project_license>", text)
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
        log = os.path.join(self.scratch, "tags.txt")
        with open(log, "w", encoding="utf-8", newline="") as f:
            f.write("2024-06-01\tA\t1\tCar\tcat food\r\n2024-06-02\tB\t2\thealth\r\n")
        files = os.path.join(self.scratch, "completion")
        os.makedirs(os.path.join(files, "sub"), exist_ok=True)
        cases = {
            "brivo-cli ''": " ".join(commands),
            "brivo-cli --format ''": "table tsv json jsonl csv",
            "brivo-cli --format=j": "--format=json --format=jsonl",
            "brivo-cli --format = j": "json jsonl",
            f"brivo-cli --file={files}/s": f"--file={files}/sub",
            f"brivo-cli --file {log} tag c": "cat food",
            f"brivo-cli --file={log} stats ''": "Car cat food health",
            f"brivo-cli --file {log} report --tag ''": "Car cat food health",
            f"brivo-cli --file {log} chart h": "health",
            f"brivo-cli --file {log} filter --tag C": "Car",
            f"brivo-cli --file {log} tag Car ''": "",
            "brivo-cli --color n": "never",
            "brivo-cli --file x --set A=1 f": "filter",
            "brivo-cli filter --n": "--not --nonzero --now",
            "brivo-cli due --w": "--within",
            "brivo-cli tag --w": "",
        }
        for line, expected in cases.items():
            with self.subTest(line=line):
                env = dict(self.env, PATH=self.path("usr/bin") + os.pathsep + os.environ["PATH"])
                got = run(["bash", "-c", f'source "{script}"; COMP_WORDS=({line}); COMP_CWORD=$((${{#COMP_WORDS[@]}} - 1));'
                           ' _brivo_cli; echo "${COMPREPLY[*]}"'], env=env)
                self.assertEqual(got.strip(), expected)

    def test_zsh_and_fish_complete_every_command_and_option(self):
        usage = self.cli("--help")
        commands = re.findall(r"^  ([a-z][a-z-]*)\b", usage.split("commands:")[1].split("options")[0], re.M)
        options = set(re.findall(r"--[a-z-]+", usage))
        for command in commands:
            options |= set(re.findall(r"--[a-z-]+", self.cli(command, "--help")))
        zsh = self.path("usr/share/zsh/vendor-completions/_brivo-cli")
        fish = self.path("usr/share/fish/vendor_completions.d/brivo-cli.fish")
        for name in (zsh, fish):
            with self.subTest(file=name), open(name, encoding="utf-8") as f:
                text = f.read()
                for word in commands + ["_tags"]:
                    self.assertIn(word, text)
                for option in options:
                    self.assertRegex(text, rf"{option}\b|-l {option[2:]}\b", option)
        run(["zsh", "-n", zsh])
        run(["fish", "--no-execute", fish])
        log = os.path.join(self.scratch, "fish-tags.txt")
        with open(log, "w", encoding="utf-8", newline="") as f:
            f.write("2024-06-01\tA\t1\tCar\tcat food\r\n2024-06-02\tB\t2\thealth\r\n")
        cases = {
            "brivo-cli ": " ".join(sorted(commands)),
            "brivo-cli --format ": "csv json jsonl table tsv",
            "brivo-cli --format=j": "--format=json --format=jsonl",
            "brivo-cli filter --n": "--nonzero --not --now",
            f"brivo-cli --file {log} tag h": "health",
            f"brivo-cli --file={log} report --tag ": "Car cat food health",
            "brivo-cli import --date-format ": "DD.MM.YYYY MM/DD/YYYY",
        }
        env = dict(self.env, PATH=self.path("usr/bin") + os.pathsep + os.environ["PATH"])
        for line, expected in cases.items():
            with self.subTest(line=line):
                got = run(["fish", "--no-config", "-c", f"source {fish}; complete -C '{line}'"], env=env)
                self.assertEqual(" ".join(sorted(entry.split("\t")[0] for entry in got.splitlines())), expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
