#!/usr/bin/python3
"""Checks JSON documents against a JSON Schema: validate_json.py SCHEMA DOCUMENT...

Prints one line per problem. Exit status: 0 all valid, 1 some document is not,
2 the schema itself or a document could not be read.
"""
import json
import sys

import jsonschema


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        with open(argv[1], encoding="utf-8") as f:
            schema = json.load(f)
        cls = jsonschema.validators.validator_for(schema)
        cls.check_schema(schema)
    except (OSError, ValueError, jsonschema.SchemaError) as e:
        print(f"{argv[1]}: unusable schema: {e}", file=sys.stderr)
        return 2
    validator = cls(schema, format_checker=jsonschema.FormatChecker())

    status = 0
    for path in argv[2:]:
        try:
            with open(path, encoding="utf-8") as f:
                document = json.load(f)
        except (OSError, ValueError) as e:
            print(f"{path}: unreadable: {e}", file=sys.stderr)
            return 2
        # The best match names the branch of a oneOf that came closest, not only the oneOf.
        error = jsonschema.exceptions.best_match(validator.iter_errors(document))
        if error is not None:
            where = "/".join(str(p) for p in error.absolute_path) or "(document)"
            print(f"{path}: {where}: {error.message[:300]}")
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
