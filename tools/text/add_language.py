#!/usr/bin/env python3
"""Adds a language to the language table, or replaces its column.

    python3 tools/text/add_language.py assets/text/language.txt it.tsv \\
        --font Quicksand --title-font Quicksand

The translation file holds one line per row of the table, "id<TAB>text", in
any order; its LOCALE_CODE row names the language. LOCALE_FONT and TITLE_FONT
are not translated: they come from --font and --title-font. A language whose
code the table already has gets its column replaced; any other is put after
the column of --after, or last. The columns' order is the language list's.

Nothing is written unless the whole file is sound: every row of the table
translated, no id the table lacks, no empty text, and the same "$1".."$4"
and "|" as the English text. Each fault is printed with its id.
"""

import argparse
import os
import sys
import tempfile

FONTS = ("Quicksand", "Nunito", "NotoSansJP", "NotoSansKR", "NotoSansSC", "NotoSansTC")
UNTRANSLATED = ("LOCALE_FONT", "TITLE_FONT")
MARKS = ("$1", "$2", "$3", "$4", "|")


def read_lines(path):
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    return text.replace("\r\n", "\n").replace("\r", "\n").split("\n")


def read_translation(path):
    """The texts by id, and the faults found reading them."""
    texts, faults = {}, []
    for number, line in enumerate(read_lines(path), 1):
        if not line:
            continue
        if "\t" not in line:
            faults.append(f"line {number}: no tab between id and text")
            continue
        key, text = line.split("\t", 1)
        if "\t" in text:
            faults.append(f"{key}: a tab inside the text")
        if key in texts:
            faults.append(f"{key}: translated twice (line {number})")
        texts[key] = text
    return texts, faults


def check(rows, texts, fonts):
    """Faults of the translation against the table's English column."""
    faults = []
    ids = [cells[0] for cells in rows if cells[0]]
    for key in texts:
        if key not in ids:
            faults.append(f"{key}: the table has no such row")
        if key in UNTRANSLATED:
            faults.append(f"{key}: given by --font and --title-font, not translated")
    for cells in rows:
        if not cells[0] or cells[0] in UNTRANSLATED:
            continue
        key, english = cells[0], cells[1] if len(cells) > 1 else ""
        if key not in texts:
            faults.append(f"{key}: not translated")
            continue
        text = texts[key]
        if not text and english:
            faults.append(f"{key}: empty")
        if text != text.strip():
            faults.append(f"{key}: spaces around the text")
        for mark in MARKS:
            if text.count(mark) != english.count(mark):
                faults.append(f"{key}: {english.count(mark)} \"{mark}\" in English, {text.count(mark)} here")
    for font in fonts:
        if font not in FONTS:
            faults.append(f"font {font}: not one of {', '.join(FONTS)}")
    return faults


def merged(rows, texts, font, title_font, after):
    """The table's lines with the language's column put in."""
    codes = next(cells for cells in rows if cells[0] == "LOCALE_CODE")
    code = texts["LOCALE_CODE"]
    replace = code in codes[1:]
    if replace:
        column = codes.index(code)
    else:
        column = codes.index(after) + 1 if after else len(codes)
    given = dict(texts, LOCALE_FONT=font, TITLE_FONT=title_font)
    out = []
    for cells in rows:
        if not cells[0]:  # blank lines are not rows
            out.append("\t".join(cells))
            continue
        cells = list(cells)
        cells += [""] * (column - len(cells))
        if replace and column < len(cells):
            cells[column] = given[cells[0]]
        else:
            cells.insert(column, given[cells[0]])
        out.append("\t".join(cells))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("table")
    parser.add_argument("translation")
    parser.add_argument("--font", required=True, help="the language's LOCALE_FONT")
    parser.add_argument("--title-font", required=True, help="the language's TITLE_FONT")
    parser.add_argument("--after", help="the code of the language a new column follows")
    args = parser.parse_args()

    lines = read_lines(args.table)
    if lines and lines[-1] == "":
        lines.pop()
    rows = [line.split("\t") for line in lines]
    texts, faults = read_translation(args.translation)
    faults += check(rows, texts, (args.font, args.title_font))
    if "LOCALE_CODE" not in texts or not texts["LOCALE_CODE"]:
        faults.append("LOCALE_CODE: the file names no language")
    codes = next((cells for cells in rows if cells[0] == "LOCALE_CODE"), None)
    if codes is None:
        faults.append(f"{args.table} has no LOCALE_CODE row")
    elif args.after and args.after not in codes[1:]:
        faults.append(f"--after {args.after}: the table has no such language")
    if faults:
        for fault in faults:
            print(f"{args.translation}: {fault}", file=sys.stderr)
        print(f"{args.table} left as it was", file=sys.stderr)
        return 1

    text = "\n".join(merged(rows, texts, args.font, args.title_font, args.after)) + "\n"
    folder = os.path.dirname(os.path.abspath(args.table))
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", newline="", dir=folder, delete=False) as f:
        f.write(text)
        temporary = f.name
    os.chmod(temporary, os.stat(args.table).st_mode)
    os.replace(temporary, args.table)
    print(f"{args.table}: {texts['LOCALE_CODE']} merged, {len(texts)} texts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
