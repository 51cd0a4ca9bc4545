#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the Debian changelog.gz of one version from CHANGELOG.md (Keep a Changelog):
that version's section and every older one, newest first; Unreleased is left out, as no
package of it is built.

usage: debchangelog.py CHANGELOG.md SOURCE VERSION MAINTAINER OUT.gz"""

import datetime
import email.utils
import gzip
import re
import sys
import textwrap

WIDTH = 80  # Debian's limit for a changelog line


def plain(text):
    """Markdown's inline marks left out: `code` and [text](link) read as text."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    return text.replace("`", "")


def sections(markdown):
    """(version, date, lines) for each '## [VERSION] - DATE' heading, in file order."""
    found = []
    for line in markdown.splitlines():
        m = re.match(r"^## \[([^\]]+)\](?: - (\d{4}-\d{2}-\d{2}))?\s*$", line)
        if m:
            found.append((m.group(1), m.group(2), []))
        elif line.startswith("## "):
            raise ValueError(f"a version heading is '## [VERSION] - YYYY-MM-DD': {line!r}")
        elif found:
            found[-1][2].append(line)
    return found


def items(lines):
    """The section's text as (group, text) pairs: group is the '### ' heading over a list
    item, or None for a paragraph; the lines of an item or a paragraph are joined."""
    group, out, current = None, [], None
    for line in lines:
        text = line.strip()
        if line.startswith("### "):
            group, current = text[4:], None
        elif line.startswith("- "):
            current = [group, text[2:]]
            out.append(current)
        elif not text:
            current = None
        elif current is not None:
            current[1] += " " + text
        else:
            current = [None, text]
            out.append(current)
    return [(g, plain(t)) for g, t in out]


def entry(source, version, date, lines, maintainer):
    if not date:
        raise ValueError(f"version {version} has no date")
    out = [f"{source} ({version}) unstable; urgency=medium", ""]
    group = None
    for g, text in items(lines):
        if g is None:
            out += textwrap.wrap(text, WIDTH, initial_indent="  * ", subsequent_indent="    ")
            continue
        if g != group:
            out.append(f"  * {g}:")
            group = g
        out += textwrap.wrap(text, WIDTH, initial_indent="    - ", subsequent_indent="      ")
    day = datetime.datetime.strptime(date, "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
    out += ["", f" -- {maintainer}  {email.utils.format_datetime(day)}", ""]
    return "\n".join(out)


def main(argv):
    if len(argv) != 6:
        sys.exit(__doc__.splitlines()[-1])
    markdown, source, version, maintainer, target = argv[1:]
    with open(markdown, encoding="utf-8") as f:
        found = [s for s in sections(f.read()) if s[0] != "Unreleased"]
    versions = [s[0] for s in found]
    if version not in versions:
        sys.exit(f"{markdown} has no section for version {version}: when releasing, rename Unreleased "
                 f"to '[{version}] - YYYY-MM-DD'")
    text = "\n".join(entry(source, v, d, lines, maintainer) for v, d, lines in found[versions.index(version):])
    # Level 9 and no time stamp, as Debian keeps its documentation: the same text gives the
    # same file.
    with open(target, "wb") as raw, gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=0) as f:
        f.write(text.encode("utf-8"))


if __name__ == "__main__":
    try:
        main(sys.argv)
    except ValueError as e:
        sys.exit(f"{sys.argv[1]}: {e}")
