#!/usr/bin/env python3
"""Writes the published check values the test tst_cataloguechecks reads.

Input: the collected publications (formulas.tsv and checks.tsv, by default
../shared/catalogue beside the repository). Output:
tests/catalogue/checks/check-values.tsv, one check value a row, with the
catalogue entry and the id of the formula it belongs to. The tests and the
build never read the material folder, so this copy is committed; rerun the
script after checks.tsv or the catalogue changes.

The mapping of a check value to its formula is the generator's own
(generate_catalogue.py --list-checks prints the same pairs), so the test and
the catalogue cannot disagree about which formula a value belongs to. Values
whose formula is not shipped are left out.

Python 3 standard library only.
"""

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import generate_catalogue as catalogue  # noqa: E402

OUTPUT = catalogue.REPO / "tests" / "catalogue" / "checks" / "check-values.tsv"
COLUMNS = ["province", "city", "id", "P", "t", "quantity", "value"]

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--material", type=Path, default=catalogue.DEFAULT_MATERIAL,
                        help="folder holding formulas.tsv and checks.tsv")
    parser.add_argument("--output", type=Path, default=OUTPUT)
    args = parser.parse_args()

    material = catalogue.read_tsv(args.material / "formulas.tsv")
    checks = catalogue.read_tsv(args.material / "checks.tsv")
    storm = catalogue.build_storm(material)
    rows = [{
        "province": formula["province"],
        "city": formula["city"],
        "id": formula["id"],
        "P": check["P_years"].strip(),
        "t": check["t_min"].strip(),
        "quantity": catalogue.check_quantity_code(check["quantity"]),
        # As printed: its last digit tells the test how precise it is.
        "value": check["value"].strip(),
    } for check, formula in catalogue.verify_checks(storm, checks)]

    args.output.parent.mkdir(parents=True, exist_ok=True)
    catalogue.write_tsv(args.output, COLUMNS, rows)
    print(f"{len(rows)} check values of {len(checks)} written to {args.output}")


if __name__ == "__main__":
    try:
        main()
    except catalogue.CatalogueError as error:
        sys.exit(f"export_check_values: {error}")
