# ===- results.py - Read btor2-bmc's JSON and JUnit results ---------------===#
#
# Parses the results files of one run of the model checker with parsers that
# share nothing with it (Python's json and xml.etree) and checks their shape:
# the JSON object's keys and types, and the JUnit XML's as the Apache Ant
# schema that CI servers read has them (testsuites, one testsuite with its
# required attributes, properties, a testcase per property with at most one
# of failure, error and skipped, system-out and system-err), with counts
# that match the test cases. Given both, they must say the same of every
# property. A suite's merged JUnit file (a testsuite per model) is checked
# with --suite.
#
#   check-results.py [--json=FILE] [--junit=FILE] [--suite]
#
# Prints what the files say, one line each, for FileCheck:
#   run: STATUS exit N [error: TEXT]
#   ID NAME: STATUS depth D|none algorithm A [(skipped)] [reason: TEXT]
#   junit: T tests, F failures, E errors, S skipped
# or with --suite, per testsuite:
#   junit CONFIGURATION MODEL STATUS: T tests, F failures, ...
# Exit 0, or 1 with the reason on stderr.
#
# ===----------------------------------------------------------------------===#

import argparse
import json
import re
import sys
import xml.etree.ElementTree as ET


class Reject(Exception):
    """A file is not as it must be; the text says why."""


STATUSES = {"fail", "pass", "proved", "unknown"}
VERDICTS = {"PASS", "FAIL", "UNKNOWN", "ERROR"}
TIMESTAMP = re.compile(r"^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}$")


def need(cond, why):
    if not cond:
        raise Reject(why)


def check_type(obj, key, kinds, where):
    """obj[key], which must be of kinds; a bool is no number."""
    need(key in obj, f"{where}: no '{key}'")
    value = obj[key]
    need(isinstance(value, kinds) and
         (kinds is bool or not isinstance(value, bool)),
         f"{where}: '{key}' is {value!r}")
    return value


def read_json(path):
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    need(isinstance(doc, dict), "JSON: not an object")
    for key in ["tool", "version", "model", "name", "algorithm", "status"]:
        check_type(doc, key, str, "JSON")
    for key in ["bound", "exit_status"]:
        check_type(doc, key, int, "JSON")
    check_type(doc, "prove", bool, "JSON")
    check_type(doc, "time", (int, float), "JSON")
    need(doc["tool"] == "btor2-bmc", "JSON: not btor2-bmc's")
    need(doc["status"] in VERDICTS, f"JSON: status {doc['status']!r}")
    need(("error" in doc) == (doc["exit_status"] == 3),
         "JSON: an error without exit status 3, or none with it")
    props = check_type(doc, "properties", list, "JSON")
    ids = set()
    for p in props:
        where = f"JSON property {p.get('id')!r}"
        for key in ["name", "id", "status", "algorithm"]:
            check_type(p, key, str, where)
        check_type(p, "time", (int, float), where)
        need(p["status"] in STATUSES, f"{where}: status {p['status']!r}")
        need("depth" in p, f"{where}: no depth")
        depth = p["depth"]
        need(depth is None or (isinstance(depth, int) and depth >= 0),
             f"{where}: depth {depth!r}")
        need(depth is not None or p["status"] == "unknown",
             f"{where}: a {p['status']} without a depth")
        for key in ["reason", "skipped"]:
            need((key in p) == (p["status"] == "unknown"),
                 f"{where}: '{key}' where there is an answer, or none "
                 "without")
        if p["status"] == "unknown":
            check_type(p, "reason", str, where)
            check_type(p, "skipped", bool, where)
        need(re.fullmatch(r"b\d+", p["id"]), f"{where}: id")
        need(p["id"] not in ids, f"{where}: twice")
        ids.add(p["id"])
    return doc


def check_counts(suite, cases):
    kinds = [outcome(case)[0] for case in cases]
    for attr, kind in [("failures", "failure"), ("errors", "error"),
                       ("skipped", "skipped")]:
        need(int(suite.get(attr, "0")) == kinds.count(kind),
             f"JUnit: {attr}={suite.get(attr)} but {kinds.count(kind)} "
             f"test cases say {kind}")
    need(int(suite.get("tests")) == len(cases),
         f"JUnit: tests={suite.get('tests')} but {len(cases)} test cases")


def outcome(case):
    """The test case's result: (kind, element) with kind one of pass,
    failure, error, skipped."""
    results = [c for c in case if c.tag in ("failure", "error", "skipped")]
    need(len(results) <= 1, f"JUnit: {case.get('name')!r} has "
         f"{len(results)} results")
    if not results:
        return "pass", None
    need(results[0].tag == "skipped" or results[0].get("type"),
         f"JUnit: {case.get('name')!r}: {results[0].tag} without a type")
    return results[0].tag, results[0]


def read_junit(path, suite_file):
    root = ET.parse(path).getroot()
    need(root.tag == "testsuites", f"JUnit: root is <{root.tag}>")
    suites = list(root)
    need(suites and all(s.tag == "testsuite" for s in suites),
         "JUnit: the root holds other than test suites")
    need(suite_file or len(suites) == 1, "JUnit: not one test suite")
    for index, suite in enumerate(suites):
        for attr in ["name", "timestamp", "hostname", "tests", "failures",
                     "errors", "time", "package", "id"]:
            need(suite.get(attr) is not None,
                 f"JUnit: testsuite without '{attr}'")
        need(TIMESTAMP.match(suite.get("timestamp")),
             f"JUnit: timestamp {suite.get('timestamp')!r}")
        need(suite.get("id") == str(index), "JUnit: ids are not 0, 1, ...")
        float(suite.get("time"))
        children = [c.tag for c in suite]
        need(children and children[0] == "properties",
             "JUnit: properties do not come first")
        need(children[-2:] == ["system-out", "system-err"],
             "JUnit: system-out and system-err do not end the suite")
        need(set(children[1:-2]) <= {"testcase"},
             "JUnit: the suite holds other than test cases")
        for prop in suite.find("properties"):
            need(prop.tag == "property" and prop.get("name") is not None
                 and prop.get("value") is not None, "JUnit: a bad property")
        cases = suite.findall("testcase")
        for case in cases:
            for attr in ["name", "classname", "time"]:
                need(case.get(attr) is not None,
                     f"JUnit: testcase without '{attr}'")
            float(case.get("time"))
        check_counts(suite, cases)
    return suites


def suite_property(suite, name):
    for prop in suite.find("properties"):
        if prop.get("name") == name:
            return prop.get("value")
    return None


def compare(doc, suite):
    cases = {c.get("name"): c for c in suite.findall("testcase")}
    need(suite_property(suite, "status") == doc["status"],
         "JSON and JUnit differ on the status")
    need(suite_property(suite, "exit_status") == str(doc["exit_status"]),
         "JSON and JUnit differ on the exit status")
    need(suite.get("name") == doc["name"], "JSON and JUnit name it apart")
    if not doc["properties"]:
        want = ["error"] if doc["exit_status"] == 3 else []
        got = [outcome(c)[0] for c in cases.values()]
        need(got == want, f"JUnit: test cases {got} without properties")
        return
    need(len(cases) == len(doc["properties"]),
         "JSON and JUnit differ on the properties")
    for p in doc["properties"]:
        need(p["name"] in cases, f"JUnit: no test case {p['name']!r}")
        kind, element = outcome(cases[p["name"]])
        want = {"fail": ["failure"], "pass": ["pass"], "proved": ["pass"],
                "unknown": ["skipped" if p.get("skipped") else "error"]
                }[p["status"]]
        need(kind in want, f"{p['name']!r}: {p['status']} in JSON, {kind} "
             "in JUnit")
        if p["status"] == "unknown":
            need(element.get("message") == p["reason"],
                 f"{p['name']!r}: the reasons differ")


def print_json(doc):
    line = f"run: {doc['status']} exit {doc['exit_status']}"
    if "error" in doc:
        line += f" error: {doc['error']}"
    print(line)
    for p in doc["properties"]:
        depth = "none" if p["depth"] is None else p["depth"]
        line = (f"{p['id']} {p['name']}: {p['status']} depth {depth} "
                f"algorithm {p['algorithm']}")
        if "reason" in p:
            skipped = " (skipped)" if p["skipped"] else ""
            line += f"{skipped} reason: {p['reason']}"
        print(line)


def print_junit(suites, named):
    for suite in suites:
        name = ""
        if named:
            name = (f" {suite.get('package')} {suite.get('name')} "
                    f"{suite_property(suite, 'status')}")
        print(f"junit{name}: {suite.get('tests')} tests, "
              f"{suite.get('failures')} failures, {suite.get('errors')} "
              f"errors, {suite.get('skipped', '0')} skipped")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--json")
    parser.add_argument("--junit")
    parser.add_argument("--suite", action="store_true",
                        help="the JUnit file is a suite's, of many models")
    args = parser.parse_args()
    try:
        doc = read_json(args.json) if args.json else None
        suites = read_junit(args.junit, args.suite) if args.junit else None
        if doc and suites:
            compare(doc, suites[0])
    except (Reject, ValueError, ET.ParseError, OSError) as e:
        print(f"check-results: {e}", file=sys.stderr)
        return 1
    if doc:
        print_json(doc)
    if suites:
        print_junit(suites, args.suite)
    return 0

