#!/usr/bin/env python3
"""Writes the catalogue source (catalogue/*.tsv) from the published material.

Input: formulas.tsv and checks.tsv of the collected publications (by default
../shared/catalogue beside the repository). Output, deterministic and meant to
be reviewed in a diff and committed:

  catalogue/storm.tsv         one row per shipped formula, id = its data-row
                              number in formulas.tsv (header not counted)
  catalogue/autocity.tsv      one row per drainage zone that has a procedure
  catalogue/substorm.tsv      the official lookup tables, as q in L/s·ha
  catalogue/options.tsv       data version and date
  catalogue/checks.tsv        the values the publications print, each with
                              the formula it belongs to and its publication
  catalogue/shipped-ids.tsv   every id ever shipped with its coefficients;
                              only ever grows (a changed id stops the run)

Before writing, every generated interval-parameter expression is evaluated the
way the program does (upper case, LN -> *eg, left-associative operators, no
unary minus) and compared with the published p1 + p2·ln(P − p3), and every
check value is compared with the formula it belongs to. Any mismatch stops
the run, so a transcription slip cannot reach the catalogue.

Python 3 standard library only.
"""

import argparse
import csv
import math
import re
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
DEFAULT_MATERIAL = REPO.parent / "shared" / "catalogue"

DATA_VERSION = "1.10"

# Form codes (q in L/s·ha, 样式一, lg; i in mm/min, 样式一, lg).
TYPE_Q_STYLE_ONE_LG = 4369
TYPE_I_MIN_STYLE_ONE_LG = 4386
TWELVE_CODES = {4369, 8465, 4625, 8721, 4386, 8482, 4642, 8738, 4402, 8498, 4658, 8754}
SUBSTORM_TYPE_Q = 16

# The publications convert intensities with q = 167·i (i in mm/min).
PUBLICATION_Q_PER_I = 167

# Calculation types of table autocity.
CALC_CONDITIONS = 2
CALC_TABLE = 3

# Drainage zones: (province, city in the material, word in the title,
# name in the city list, procedure). Zones without a procedure are plain
# cities whose single formula the user calculates directly.
ZONES = [
    ("广东", "深圳", "西部", "深圳(西部)", CALC_TABLE),
    ("广东", "深圳", "中部", "深圳(中部)", CALC_TABLE),
    ("广东", "深圳", "东部", "深圳(东部)", CALC_TABLE),
    ("广东", "深圳", "深汕", "深圳(深汕)", CALC_TABLE),
    ("广东", "广州", "中心城区", "广州(中心城区)", CALC_CONDITIONS),
    ("广东", "广州", "花都", "广州(花都)", CALC_CONDITIONS),
    ("广东", "广州", "从化", "广州(从化)", CALC_CONDITIONS),
    # 南沙 has too short a record and uses the 番禺 formulas (report §7.2).
    ("广东", "广州", "番禺", "广州(番禺、南沙)", CALC_CONDITIONS),
    ("广东", "广州", "增城", "广州(增城)", CALC_CONDITIONS),
    ("广东", "广州", "黄埔", "广州(黄埔)", CALC_CONDITIONS),
    ("重庆", "重庆", "沙坪坝站", "重庆(沙坪坝站)", None),
    ("重庆", "重庆", "巴南站", "重庆(巴南站)", None),
    ("重庆", "重庆", "渝北站", "重庆(渝北站)", None),
    ("北京", "北京", "", "北京", None),
    ("湖北", "武汉", "", "武汉", None),
]

# Publication texts for "公式出处" where the material adds transcription notes
# to the title (the notes stay in the material and in column evidence).
SOURCE_TEXT = {
    "《给水排水设计手册》第5册 table (as cited by secondary sources; table not seen)":
        "《给水排水设计手册》第5册 城镇排水",
    "DB4201/T 641-2020 (as cited; standard text not seen)":
        "武汉市地方标准 DB4201/T 641-2020",
    "《重庆市暴雨强度订正公式与设计暴雨雨型》（官方附件文本；发布机关在所见摘录中不可见）":
        "《重庆市暴雨强度订正公式与设计暴雨雨型》（2017年6月实施）",
}

# Short titles of the plain cities (the material's titles carry notes).
PLAIN_TITLES = {
    "沙坪坝站": "主城区订正公式（沙坪坝站）",
    "巴南站": "主城区订正公式（巴南站）",
    "渝北站": "主城区订正公式（渝北站）",
    "北京": "北京市暴雨强度公式",
    "武汉": "武汉市暴雨强度公式",
}

# Durations (minutes) each family is published for; the long-duration
# family takes over above the short one's end.
SHORT_T = (1, 180)
LONG_T = (180, 1440)
LONG_T_FITTED_FROM = 5

STORM_COLUMNS = ["id", "province", "city", "type", "a1", "c", "a1c", "b", "n", "area", "source",
                 "title", "condition", "prior", "hide", "reference", "evidence"]
SHIPPED_COLUMNS = ["id", "province", "city", "type", "a1", "c", "a1c", "b", "n"]


class CatalogueError(Exception):
    pass


def read_tsv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


def write_tsv(path, columns, rows):
    lines = ["\t".join(columns)]
    for row in rows:
        cells = [str(row.get(c, "")) for c in columns]
        for cell in cells:
            if "\t" in cell or "\n" in cell or "\r" in cell:
                raise CatalogueError(f"{path.name}: a cell holds a tab or line break: {cell!r}")
        lines.append("\t".join(cells))
    path.write_text("\n".join(lines) + "\n", encoding="utf-8")


# --- the program's parameter evaluation, for checking generated expressions ---

def _evaluate(text):
    """Evaluates like the program's evaluator: binary operators only, all
    left-associative, g = logarithm (base left) above * and /, e = 2.71828."""
    constants = {"e": 2.71828}
    priority = {"+": 1, "-": 1, "*": 2, "/": 2, "^": 3, "g": 3}
    output, stack, operand = [], [], ""
    for ch in text:
        if ch == " ":
            continue
        if ch not in "()*+-/^g":
            operand += ch
            continue
        if operand:
            output.append(operand)
            operand = ""
        if ch == "(":
            stack.append(ch)
        elif ch == ")":
            while stack:
                top = stack.pop()
                if top == "(":
                    break
                output.append(top)
        else:
            while stack and stack[-1] != "(" and priority[stack[-1]] >= priority[ch]:
                output.append(stack.pop())
            stack.append(ch)
    if operand:
        output.append(operand)
    output.extend(reversed(stack))

    def value(token):
        if re.fullmatch(r"\d+(\.\d*)?([eE]\d+)?", token):
            return float(token)
        if token in constants:
            return constants[token]
        raise CatalogueError(f"unrecognised operand {token!r} in {text!r}")

    if len(output) == 1:
        return value(output[0])
    values, result = [], 0.0
    for token in output:
        if len(token) == 1 and token in priority:
            if len(values) < 2:
                raise CatalogueError(f"operator without two operands in {text!r}")
            right, left = values.pop(), values.pop()
            result = {"+": lambda: left + right, "-": lambda: left - right,
                      "*": lambda: left * right, "/": lambda: left / right if right else 0.0,
                      "^": lambda: left ** right,
                      "g": lambda: math.log2(right) / math.log2(left)}[token]()
            values.append(result)
        else:
            values.append(value(token))
    return result


def evaluate_parameter(expression, p):
    text = expression.upper()
    text = re.sub("LN", "*eg", text, flags=re.I)
    text = re.sub("LG", "*10g", text, flags=re.I)
    text = re.sub("P", f"{p:g}", text, flags=re.I)
    return _evaluate(text)


# --- formulas ---

def interval_parameter(cell, factor=""):
    """p1;p2;p3 -> the text of p1 + p2·ln(P − p3) in the program's parameter
    syntax. The evaluator has no unary minus, so a negative p1 goes last."""
    p1, p2, p3 = (s.strip() for s in cell.split(";"))
    v1, v2, v3 = float(p1), float(p2), float(p3)
    argument = "P" if v3 == 0 else (f"P-{p3}" if v3 > 0 else f"P+{p3.lstrip('-')}")
    log_term = f"{p2.lstrip('-')}LN({argument})"
    if v1 >= 0:
        text = f"{p1}{'-' if v2 < 0 else '+'}{log_term}"
    elif v2 > 0:
        text = f"{log_term}-{p1.lstrip('-')}"
    else:
        text = f"0-{p1.lstrip('-')}-{log_term}"
    if factor:
        text = f"{factor}*({text})"
    # The published value, with the program's e, against the generated text.
    for p in (1, 2, 5, 9.5, 10, 20, 50, 100):
        if p <= v3:
            continue
        expected = (v1 + v2 * math.log(p - v3) / math.log(2.71828)) * (float(factor) if factor else 1)
        got = evaluate_parameter(text, p)
        if abs(got - expected) > 1e-9 * max(1.0, abs(expected)):
            raise CatalogueError(f"{text} gives {got} at P={p}, expected {expected}")
    return text


def single_p_q(a1, b, n, t):
    return float(a1) / (t + float(b)) ** float(n)


def format_value(v):
    return f"{v:.10g}"


def condition_text(p=None, p_range=None, t_range=None, t_from_exclusive=False):
    items = []
    if p is not None:
        items.append(f"P={p}")
    if p_range is not None:
        low, high = p_range
        items.append(f"P≥{low}")
        # At P = 10 the publications use the 10–100 segment.
        items.append(f"P<{high}" if high == 10 else f"P≤{high}")
    if t_range is not None:
        low, high = t_range
        items.append(f"T>{low}" if t_from_exclusive else f"T≥{low}")
        items.append(f"T≤{high}")
    return "|".join(items)


def zone_of(row):
    for province, city, word, name, calc in ZONES:
        if row["province"] == province and row["city"] == city and word in row["title"]:
            return name, calc
    raise CatalogueError(f"no zone for {row['province']} {row['city']} {row['title']}")


def source_of(row):
    text = SOURCE_TEXT.get(row["source_publication"], row["source_publication"])
    if "http" in text or re.search(r"[A-Za-z]{3,}", text):
        raise CatalogueError(f"source needs a publication text: {text}")
    return text


def storm_row(number, row):
    """One catalogue row from material row number (1-based); its sort key
    within the zone goes in '_order'."""
    zone, calc = zone_of(row)
    form, condition = row["form"], row["condition"]
    out = {
        "id": number, "province": row["province"], "city": zone, "area": row["area"],
        "source": source_of(row), "hide": "", "reference": row["source_location"],
        "evidence": row["verbatim_flag"], "a1c": "",
    }
    long_family = "长历时" in row["title"]
    t_range = LONG_T if long_family else SHORT_T
    # 广州 publishes a short- and a long-duration family; the title tells which.
    family_word = ("长历时" if long_family else "短历时") if row["city"] == "广州" else ""
    suffix = f"（t>{LONG_T[0]}分钟）" if long_family else ""
    family_rank = int(long_family)

    if form.startswith("single_P"):
        p = int(re.match(r"P=(\d+) a only", condition).group(1))
        out.update(type=TYPE_Q_STYLE_ONE_LG, a1=row["a1"], c="0", b=row["b"], n=row["n"],
                   condition=condition_text(p=p, t_range=t_range, t_from_exclusive=long_family),
                   title=f"P={p}年 {family_word}单一重现期公式{suffix}")
        out["_order"] = (family_rank, 0, p)
    elif form.startswith("interval"):
        low, high = (int(x) for x in re.match(r"P=(\d+)\.\.(\d+) a", condition).groups())
        a1 = interval_parameter(row["a1"], factor=str(PUBLICATION_Q_PER_I))
        b = interval_parameter(row["b"])
        n = interval_parameter(row["n"])
        for cell in (row["a1"], row["b"], row["n"]):
            p3 = float(cell.split(";")[2])
            if p3 >= low:
                raise CatalogueError(f"row {number}: ln(P-{p3}) is undefined at P={low}")
        sign = "<" if high == 10 else "≤"
        out.update(type=TYPE_Q_STYLE_ONE_LG, a1=a1, c="0", b=b, n=n,
                   condition=condition_text(p_range=(low, high), t_range=t_range,
                                            t_from_exclusive=long_family),
                   title=f"{low}≤P{sign}{high}年 {family_word}重现期区间公式{suffix}")
        out["_order"] = (family_rank, 1, low)
    elif form.startswith("style_one"):
        unit_is_i = row["unit"].startswith("i mm/min")
        out.update(type=TYPE_I_MIN_STYLE_ONE_LG if unit_is_i else TYPE_Q_STYLE_ONE_LG,
                   a1=row["a1"], c=row["c"], b=row["b"], n=row["n"])
        if calc is None:
            # No range was seen in these publications; the formula applies as is.
            word = next(w for _, _, w, name, _ in ZONES if name == zone)
            out.update(condition="", title=PLAIN_TITLES[word or zone])
            out["_order"] = (0, 0, 0)
        else:
            if not long_family:
                raise CatalogueError(f"row {number}: a short-duration total formula in a zone")
            out.update(condition=condition_text(p_range=(1, 100), t_range=(LONG_T_FITTED_FROM, LONG_T[1])),
                       title=f"{family_word}暴雨强度总公式")
            out["_order"] = (family_rank, 2, 0)
    else:
        raise CatalogueError(f"row {number}: unknown form {form}")
    return out


def build_storm(material):
    rows = [storm_row(number, row) for number, row in enumerate(material, start=1)
            if row["ship"].strip() == "yes"]
    # prior: a zone's formulas in the order the procedures try them.
    by_zone = {}
    for row in rows:
        by_zone.setdefault((row["province"], row["city"]), []).append(row)
    for zone_rows in by_zone.values():
        for rank, row in enumerate(sorted(zone_rows, key=lambda r: (r["_order"], r["id"])), start=1):
            row["prior"] = rank * 10
    for row in rows:
        for column in STORM_COLUMNS:
            if column not in row:
                raise CatalogueError(f"id {row['id']}: column {column} not set")
        if row["type"] not in TWELVE_CODES:
            raise CatalogueError(f"id {row['id']}: type {row['type']} is not one of the twelve codes")
    return sorted(rows, key=lambda r: r["id"])


def build_autocity(storm):
    zones = []
    for province, _, _, name, calc in ZONES:
        if calc is not None and any(r["city"] == name for r in storm):
            zones.append({"province": province, "city": name, "calc_type": calc})
    for number, zone in enumerate(zones, start=1):
        zone["autocityid"] = number
    return zones


# --- checks: the official tables and the published values ---

def check_zone(check):
    for province, city, word, name, _ in ZONES:
        if check["province"] == province and check["city"] == city and word and word in check["formula_title"]:
            return name
    return None


def check_formula(storm, check):
    """The single-P formula a check value belongs to."""
    zone = check_zone(check)
    if zone is None:
        return None
    family = "长历时" if "长历时" in check["formula_title"] else ""
    p = int(float(check["P_years"]))
    for row in storm:
        if (row["city"] == zone and row["condition"].startswith(f"P={p}|")
                and ("长历时" in row["title"]) == bool(family)):
            return row
    raise CatalogueError(f"no formula for check {check['formula_title']} P={p}")


def check_value_q(check):
    """The check value as q in L/s·ha by the publication's own constant."""
    value, t, quantity = float(check["value"]), float(check["t_min"]), check["quantity"]
    if quantity.startswith("depth_mm"):
        return value * PUBLICATION_Q_PER_I / t
    if quantity.startswith("q "):
        return value
    if quantity.startswith("i mm/min"):
        return value * PUBLICATION_Q_PER_I
    raise CatalogueError(f"unknown check quantity {quantity}")


def verify_checks(storm, checks):
    mapped = []
    for check in checks:
        formula = check_formula(storm, check)
        if formula is None:
            continue
        q = check_value_q(check)
        t = float(check["t_min"])
        computed = single_p_q(formula["a1"], formula["b"], formula["n"], t)
        tolerance = 0.003 if check["city"] == "广州" else 0.001
        if check["quantity"].startswith("i mm/min"):
            tolerance = max(tolerance, 0.0005 / float(check["value"]))  # printed to 3 decimals
        if abs(computed - q) > tolerance * q:
            raise CatalogueError(f"check {check['formula_title']} t={t}: table {q}, formula {computed}")
        mapped.append((check, formula))
    return mapped


def verify_intervals(storm):
    """An interval formula meets the single-P formulas of its own P range
    within the deviation the publications state (up to 7.6 %); a larger gap
    means a slipped sign or digit."""
    for interval in (r for r in storm if "LN" in r["a1"]):
        low = int(re.match(r"P≥(\d+)", interval["condition"]).group(1))
        high = 10 if low == 1 else 100
        durations = interval["condition"].split("|")[2:]
        for single in storm:
            if single["city"] != interval["city"] or single["condition"].split("|")[1:] != durations:
                continue
            match = re.match(r"P=(\d+)\|", single["condition"])
            if not match or not low <= int(match.group(1)) <= high:
                continue
            p = int(match.group(1))
            a1, b, n = (evaluate_parameter(interval[k], p) for k in ("a1", "b", "n"))
            for t in (5, 60, 180) if durations[0] == f"T≥{SHORT_T[0]}" else (240, 720, 1440):
                single_q = single_p_q(single["a1"], single["b"], single["n"], t)
                if abs(a1 / (t + b) ** n / single_q - 1) > 0.08:
                    raise CatalogueError(f"id {interval['id']} strays from id {single['id']} at P={p}, t={t}")


def build_substorm(storm, autocity, checks):
    """The 深圳 lookup tables. Where one cell is printed more than once, the
    most precise printing wins: q itself, then depth, then i (3 decimals)."""
    ids = {z["city"]: z["autocityid"] for z in autocity if z["calc_type"] == CALC_TABLE}
    precedence = {"q ": 0, "depth_mm": 1, "i mm/min": 2}
    cells = {}
    for check in checks:
        zone = check_zone(check)
        if zone not in ids:
            continue
        rank = next(v for k, v in precedence.items() if check["quantity"].startswith(k))
        key = (ids[zone], int(check["P_years"]), int(check["t_min"]))
        if key not in cells or rank < cells[key][0]:
            cells[key] = (rank, check_value_q(check))
    return [{"autocityid": a, "repeatyear": p, "stormtime": t, "type": SUBSTORM_TYPE_Q,
             "storm": format_value(q)} for (a, p, t), (_, q) in sorted(cells.items())]


# The material's quantity names, shortened to the codes the program tells apart.
CHECK_QUANTITIES = [
    ("depth_mm (Chicago total", "total"),  # 广州 design-storm total for duration t
    ("depth_mm", "depth"),                  # 深圳 table: rain depth in mm after t minutes
    ("q ", "q"),                            # q in L/s·ha
    ("i mm/min", "i"),                      # i in mm/min
]

CHECK_COLUMNS = ["province", "city", "id", "repeatyear", "stormtime", "quantity", "value", "source", "reference"]


def check_quantity_code(quantity):
    for prefix, code in CHECK_QUANTITIES:
        if quantity.startswith(prefix):
            return code
    raise CatalogueError(f"unknown check quantity {quantity}")


def build_checks(mapped):
    """The verified check values, as printed, with their publication."""
    return [{
        "province": formula["province"], "city": formula["city"], "id": formula["id"],
        "repeatyear": check["P_years"].strip(), "stormtime": check["t_min"].strip(),
        "quantity": check_quantity_code(check["quantity"]), "value": check["value"].strip(),
        "source": source_of(check), "reference": check["source_location"].strip(),
    } for check, formula in mapped]


def newest_date(material):
    dates = set()
    for row in material:
        if row["ship"].strip() == "yes":
            for year, month in re.findall(r"(\d{4})年(\d{1,2})月", row["source_publication"]):
                dates.add((int(year), int(month)))
    year, month = max(dates)
    return f"{year}年{month}月"


def merge_shipped(path, storm):
    """Ids are forever: a listed id must keep its formula; new ids are added."""
    listed = read_tsv(path) if path.exists() else []
    current = {str(r["id"]): r for r in storm}
    for old in listed:
        row = current.get(old["id"])
        if row is None:
            raise CatalogueError(f"id {old['id']} was shipped and is missing now; ids are forever")
        for column in SHIPPED_COLUMNS:
            if str(row[column]) != old[column]:
                raise CatalogueError(
                    f"id {old['id']}: {column} was {old[column]!r}, now {row[column]!r}; "
                    "a changed formula needs a new row and a new id")
    known = {old["id"] for old in listed}
    added = [{c: row[c] for c in SHIPPED_COLUMNS} for row in storm if str(row["id"]) not in known]
    return listed + added


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--material", type=Path, default=DEFAULT_MATERIAL,
                        help="folder holding formulas.tsv and checks.tsv")
    parser.add_argument("--output", type=Path, default=REPO / "catalogue")
    parser.add_argument("--list-checks", action="store_true",
                        help="print which catalogue id each check value belongs to")
    args = parser.parse_args()

    material = read_tsv(args.material / "formulas.tsv")
    checks = read_tsv(args.material / "checks.tsv")
    storm = build_storm(material)
    autocity = build_autocity(storm)
    verify_intervals(storm)
    mapped = verify_checks(storm, checks)
    substorm = build_substorm(storm, autocity, checks)
    shipped = merge_shipped(args.output / "shipped-ids.tsv", storm)

    if args.list_checks:
        for check, formula in mapped:
            print("\t".join([formula["city"], str(formula["id"]), check["P_years"], check["t_min"],
                             check["quantity"], check["value"]]))
        return

    write_tsv(args.output / "storm.tsv", STORM_COLUMNS, storm)
    write_tsv(args.output / "autocity.tsv", ["province", "city", "calc_type", "autocityid"], autocity)
    write_tsv(args.output / "substorm.tsv", ["autocityid", "repeatyear", "stormtime", "type", "storm"], substorm)
    write_tsv(args.output / "options.tsv", ["value"], [{"value": DATA_VERSION}, {"value": newest_date(material)}])
    write_tsv(args.output / "shipped-ids.tsv", SHIPPED_COLUMNS, shipped)
    write_tsv(args.output / "checks.tsv", CHECK_COLUMNS, build_checks(mapped))
    print(f"{len(storm)} formulas, {len(autocity)} zones with a procedure, "
          f"{len(substorm)} tabulated values, {len(mapped)} check values verified")


if __name__ == "__main__":
    try:
        main()
    except CatalogueError as error:
        sys.exit(f"generate_catalogue: {error}")
