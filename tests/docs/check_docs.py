#!/usr/bin/env python3
"""Checks that every file, folder and program the README and docs/ name exists.

Markdown links and pictures are looked up beside the page that holds them; a path in backticks or in an
indented command line is looked up from the top of the tree, or in the build folder when it starts with
"build/". In a build made without the benchmarks (the third argument "no-bench") a benchmark program
("build/bench/...") counts as there when its source folder is. Prints each missing name with its page and
line, and ends with 1 when there is one."""

import glob
import os
import re
import sys

TOP_FOLDERS = ("abi", "bench", "cmake", "docs", "examples", "fuzz", "kernel", "main", "platform", "scripts",
               "tests", "tools", "build")
# What the programs write when they run, not what the tree or the build holds.
WRITTEN = ("build/example/", "build/fuzz-instrumented")
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
CODE = re.compile(r"`([^`]+)`")
PATH = re.compile(r"^(?:\./)?(?:%s)/[\w./@*+-]*$" % "|".join(TOP_FOLDERS))
SCRIPT = re.compile(r"^\./[\w.-]+\.sh$")


def candidates(text):
    """The words of a code span or command line that name a path of the tree."""
    for word in text.split():
        word = word.split("=", 1)[1] if "=" in word and not word.startswith(("./", "build/")) else word
        word = word.rstrip(".,;:)")
        if PATH.match(word) or SCRIPT.match(word):
            yield word


def exists(path, root, build, bench_built):
    if path.startswith("./"):
        path = path[2:]
    if any(path.startswith(w) for w in WRITTEN):
        return True
    if not bench_built and (path == "build/bench" or path.startswith("build/bench/")):
        return os.path.isdir(os.path.join(root, os.path.dirname(path[len("build/"):])))
    base = build if path.startswith("build/") else root
    if path.startswith("build/"):
        path = path[len("build/"):]
    full = os.path.join(base, path)
    if "*" in path:
        return bool(glob.glob(full))
    return os.path.exists(full)


def check(page, root, build, bench_built):
    missing = []
    folder = os.path.dirname(page)
    in_fence = False
    with open(page, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("```"):
                in_fence = not in_fence
                continue
            for target in LINK.findall(line):
                if re.match(r"^[a-z]+:", target) or target.startswith("#"):
                    continue
                target = target.split("#", 1)[0]
                if not os.path.exists(os.path.join(folder, target)):
                    missing.append((number, target))
            spans = CODE.findall(line)
            if in_fence or line.startswith("    "):
                spans.append(line)
            for span in spans:
                for word in candidates(span):
                    if not exists(word, root, build, bench_built):
                        missing.append((number, word))
    return missing


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[3:] not in ([], ["bench"], ["no-bench"]):
        print("usage: check_docs.py SOURCE_DIR BUILD_DIR [bench|no-bench]", file=sys.stderr)
        return 2
    root, build = sys.argv[1], sys.argv[2]
    bench_built = sys.argv[3:] != ["no-bench"]
    pages = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    failed = False
    for page in pages:
        for number, name in check(page, root, build, bench_built):
            print("%s:%d: %s does not exist" % (os.path.relpath(page, root), number, name))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
