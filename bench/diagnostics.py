#!/usr/bin/python3
"""Diagnostics benchmark: what the checks for project authors cost.

1. `--check --all` against a plain `--check` of the same synthetic project with nothing broken
   (interleaved runs, medians; the goal is a ratio of at most 1.2).
2. Rebuilding one page of 200 objects under `--watch`, a hidden page and the page on screen: the
   page file is saved again and again and the panel's own "rebuilt in N ms" lines are collected
   (the goal is under 100 ms).

    bench/diagnostics.py [-r RUNS] [-p PAGES] [--build-dir DIR]

Needs only /usr/bin/python3 and a built orvan-hmi (tools/build.sh).
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
OBJECTS_ON_BIG_PAGE = 200


def environment():
    return dict(os.environ, QT_QPA_PLATFORM="offscreen")


def timed_run(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment(), check=False)
    return (time.perf_counter() - start) * 1000.0


def check_costs(hmi, project, runs):
    plain, everything = [], []
    timed_run([hmi, "--check", project])  # warm the caches
    for _ in range(runs):
        plain.append(timed_run([hmi, "--check", "--json", project]))
        everything.append(timed_run([hmi, "--check", "--all", "--json", project]))
    return statistics.median(plain), statistics.median(everything)


def widen_page(path, objects):
    """Makes the page hold that many objects, copies of its own ungrouped ones with new indexes."""
    tree = ElementTree.parse(path)
    object_list = tree.getroot().find("NumberOfObjectBase")
    simple = [o for o in object_list.findall("ObjectBase")
              if o.find(".//ObjectBase") is None and o.find("BitmapDetails") is None
              and o.find("AnimationDetails") is None]
    for o in list(object_list):
        object_list.remove(o)
    for index in range(1, objects + 1):
        copy = ElementTree.fromstring(ElementTree.tostring(simple[(index - 1) % len(simple)]))
        copy.set("index", str(index))
        copy.set("ObjectText", "%s%d" % (copy.get("ObjectText"), index))
        object_list.append(copy)
    tree.write(path, encoding="UTF-8", xml_declaration=True)


def start_page(project):
    """The page file the project opens first."""
    for name in os.listdir(project):
        if name.endswith(".XPR.xml"):
            root = ElementTree.parse(os.path.join(project, name)).getroot()
            return root.get("InitPage") + ".xml"
    raise RuntimeError("no project file")


def rebuild_times(hmi, project, page, edits):
    process = subprocess.Popen([hmi, "--watch", project], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               env=environment(), text=True, bufsize=1)
    try:
        line = process.stdout.readline()
        while line and "watching" not in line:
            line = process.stdout.readline()
        with open(page, encoding="utf-8") as source:
            text = source.read()
        times = []
        for edit in range(edits):
            with open(page + ".new", "w", encoding="utf-8") as target:
                target.write(text + "<!-- edit %d -->\n" % edit)
            os.replace(page + ".new", page)
            while True:
                line = process.stdout.readline()
                if not line:
                    raise RuntimeError("the panel stopped")
                found = re.search(r"rebuilt in ([0-9.]+) ms", line)
                if found:
                    times.append(float(found.group(1)))
                    break
                if "kept" in line:
                    raise RuntimeError(line.strip())
        return times
    finally:
        process.kill()
        process.wait()


def main():
    options = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    options.add_argument("-r", "--runs", type=int, default=7)
    options.add_argument("-p", "--pages", type=int, default=200)
    options.add_argument("--build-dir", default=os.environ.get("ORVAN_BUILD_DIR", os.path.join(TOP, "build")))
    arguments = options.parse_args()
    hmi = os.path.join(arguments.build_dir, "app", "orvan-hmi")
    if not os.access(hmi, os.X_OK):
        sys.exit("build first: tools/build.sh")

    with tempfile.TemporaryDirectory() as work:
        project = os.path.join(work, "project")
        subprocess.run(["/usr/bin/python3", os.path.join(HERE, "make-project.py"), project, str(arguments.pages)],
                       check=True, stdout=subprocess.DEVNULL)
        plain, everything = check_costs(hmi, project, arguments.runs)
        print("%-44s %10s" % ("%d-page project, nothing broken" % arguments.pages, "median ms"))
        print("%-44s %10.1f" % ("--check", plain))
        print("%-44s %10.1f" % ("--check --all", everything))
        print("%-44s %10.2f   (goal <= 1.20)" % ("ratio", everything / plain))

        # A page not shown (its items wait until it is first opened), and the start page, which
        # is shown and so is built with its items.
        pages = sorted(name for name in os.listdir(project) if name.endswith(".XPG.xml"))
        print()
        for label, name in (("hidden", pages[-1]), ("shown", start_page(project))):
            page = os.path.join(project, name)
            widen_page(page, OBJECTS_ON_BIG_PAGE)
            times = rebuild_times(hmi, project, page, arguments.runs)
            print("%-44s %10.1f   (goal < 100; max %.1f, %d rebuilds)" % (
                "--watch rebuild, %d-object page, %s, ms" % (OBJECTS_ON_BIG_PAGE, label),
                statistics.median(times), max(times), len(times)))

if __name__ == "__main__":
    main()
