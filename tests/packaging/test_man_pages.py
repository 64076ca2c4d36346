#!/usr/bin/env python3
"""The manual pages made at build time: each renders without a groff warning,
through man -l as well, and lists every option its program's --help lists.

Environment: TABREL_MAN_DIR (the generated pages) and TABREL_PROGRAMS
("name=path;..." of the programs the pages describe)."""

import os
import re
import subprocess
import unittest

# "  --index-dir DIR  text", "  -h, --help  text", "  --help | --version" in a usage line.
OPTION = re.compile(r"(?<![\w$-])(--?[A-Za-z][\w-]*)")


def help_options(help_text):
    """The options --help names where it lists them: at the start of an
    indented line, or in the usage lines."""
    options = set()
    for line in help_text.splitlines():
        if line.startswith("Usage:") or re.match(r"^ {2,}-", line):
            term = re.split(r" {2,}", line.strip(), maxsplit=1)[0]
            if line.startswith("Usage:"):
                term = line
            options.update(OPTION.findall(term))
        elif re.match(r"^ {5,}tabrel-\w+ ", line):  # a further usage line
            options.update(OPTION.findall(line))
    return options


class ManPages(unittest.TestCase):
    def setUp(self):
        self.man_dir = os.environ["TABREL_MAN_DIR"]
        self.programs = dict(p.split("=", 1) for p in os.environ["TABREL_PROGRAMS"].split(";"))

    def test_pages_render_without_warnings(self):
        for name in self.programs:
            with self.subTest(page=name):
                page = os.path.join(self.man_dir, name + ".1")
                groff = subprocess.run(["groff", "-ww", "-man", "-Tutf8", "-z", page],
                                       capture_output=True, text=True)
                self.assertEqual(groff.returncode, 0, groff.stderr)
                self.assertEqual(groff.stderr, "")
                env = dict(os.environ, MANWIDTH="100", MAN_KEEP_FORMATTING="0", LC_ALL="C.UTF-8",
                           MANROFFOPT="-ww")
                man = subprocess.run(["man", "-l", page + ".gz"], capture_output=True, text=True, env=env)
                self.assertEqual(man.returncode, 0, man.stderr)
                self.assertEqual(man.stderr, "")
                shown = re.sub(r".\x08", "", man.stdout)  # no bold by overstriking
                self.assertIn("NAME", shown)
                self.assertIn(name + " - ", shown)

    def test_pages_list_every_option_of_help(self):
        for name, program in self.programs.items():
            with self.subTest(page=name):
                help_text = subprocess.run([program, "--help"], capture_output=True, text=True,
                                           check=True).stdout
                options = help_options(help_text)
                self.assertIn("--help", options)
                self.assertIn("--version", options)
                env = dict(os.environ, MANWIDTH="200", LC_ALL="C.UTF-8")
                text = subprocess.run(["man", "-l", os.path.join(self.man_dir, name + ".1")],
                                      capture_output=True, text=True, env=env, check=True).stdout
                text = re.sub(r".\x08", "", text).replace("\u2010", "-").replace("\u2212", "-")
                shown = set(OPTION.findall(text))
                self.assertEqual(options - shown, set(), f"options of {name} --help missing in its page")


if __name__ == "__main__":
    unittest.main()
