"""Validates the load reports of projects against docs/load-report.schema.json.

Usage: report_schema.py ORVAN_HMI SCHEMA PROJECT...  Each project is checked twice, with
--check --json and with --check --all --json; any report that breaks the schema fails the run.
"""
import json
import os
import subprocess
import sys

import jsonschema


def report_of(panel, arguments):
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    run = subprocess.run([panel] + arguments, capture_output=True, env=environment, timeout=120)
    return json.loads(run.stdout)


def main():
    panel, schema_path, projects = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(schema_path, encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    failures = 0
    for project in projects:
        for options in (["--check", "--json"], ["--check", "--all", "--json"]):
            report = report_of(panel, options + [project])
            errors = sorted(validator.iter_errors(report), key=lambda error: list(error.path))
            for error in errors:
                print("%s %s: %s at %s" % (" ".join(options), project, error.message,
                                           "/".join(str(part) for part in error.path)))
            failures += len(errors)
            print("%s %s: %d diagnostics, %d references, %s" % (
                " ".join(options), project, len(report["diagnostics"]), len(report["references"]),
                "valid" if not errors else "INVALID"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
