#!/usr/bin/env python3
"""Fails when a shipped catalogue is not complete for the sources as they are now.

1. Each committed translations/*.ts has no unfinished, vanished or obsolete entry, and each
   translation keeps its source's placeholders (%1..%99, %n) and the language's plural forms.
2. lupdate run over the sources into copies of the catalogues adds nothing and drops nothing: a
   text made translatable since the catalogues were updated shows up as unfinished there.
3. No string literal in the sources that reads like prose escapes tr(): literals of two words or
   more outside a translating call, a log or bus-error call, or a line marked `l10n: not translated`.

usage: check_catalogues.py LUPDATE TRANSLATIONS_DIR SOURCES_LIST
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PLACEHOLDER = re.compile(r"%(?:n|L?\d{1,2})")


def text_of(element):
    return "" if element is None or element.text is None else element.text


def catalogue_faults(path, label):
    faults = []
    root = ET.parse(path).getroot()
    language = root.get("language") or "?"
    for context in root.findall("context"):
        name = text_of(context.find("name"))
        for message in context.findall("message"):
            source = text_of(message.find("source"))
            where = f"{label}: [{name}] {source!r}"
            translation = message.find("translation")
            kind = translation.get("type") if translation is not None else "missing"
            if kind in ("unfinished", "vanished", "obsolete", "missing"):
                faults.append(f"{where}: {kind}")
                continue
            forms = ([text_of(f) for f in translation.findall("numerusform")]
                     if message.get("numerus") == "yes" else [text_of(translation)])
            wanted = sorted(set(PLACEHOLDER.findall(source)))
            for form in forms:
                if not form.strip():
                    faults.append(f"{where}: empty translation")
                elif sorted(set(PLACEHOLDER.findall(form))) != wanted:
                    faults.append(f"{where}: placeholders {wanted} became {sorted(set(PLACEHOLDER.findall(form)))} in {form!r}")
    if not root.findall("context/message"):
        faults.append(f"{label}: no messages ({language})")
    return faults


TRANSLATING = {"tr", "translate", "QT_TR_NOOP", "QT_TRANSLATE_NOOP", "QT_TRANSLATE_NOOP3", "QT_TR_N_NOOP",
               "QT_TRANSLATE_N_NOOP", "qsTr", "qsTranslate"}
# Text for developers and for the other end of a protocol, never for the user's eyes.
EXEMPT = {"qWarning", "qDebug", "qCritical", "qInfo", "qFatal", "qCWarning", "qCDebug", "qCInfo", "qCCritical",
          "sendErrorReply", "createError", "QML_UNCREATABLE", "static_assert", "Q_ASSERT_X", "DecodingError",
          "failWith", "fail", "QByteArrayLiteral", "setRawHeader", "Q_CLASSINFO", "qFormatLogMessage"}
PROSE = re.compile(r"[A-Za-z]{2,}[,;:]? +[A-Za-z]{2,}")
MARK = "l10n: not translated"
MARK_FILE = "l10n: no text in this file is translated"


def untranslated_literals(path, shown):
    """(line, literal) pairs of prose outside translating calls."""
    text = open(path, encoding="utf-8").read()
    out = []
    if MARK_FILE in text:
        return out
    stack = []  # enclosing parentheses: the identifier before each
    i = 0
    line = 1
    while i < len(text):
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = len(text) if end < 0 else end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            line += text.count("\n", i, end)
            i = len(text) if end < 0 else end + 2
            continue
        digit_separator = c == "'" and text[max(0, i - 1)].isalnum() and text[i + 1:i + 2].isdigit()
        if c == '"' or (c == "'" and not digit_separator):
            if c == "'":
                end = i + 1
                while end < len(text) and text[end] != "'":
                    end += 2 if text[end] == "\\" else 1
                i = end + 1
                continue
            raw = text[max(0, i - 2):i].endswith("R")
            if raw:
                close = text.index("(", i)
                delim = ")" + text[i + 1:close] + '"'
                end = text.index(delim, close) + len(delim)
                literal = text[close + 1:end - len(delim)]
            else:
                end = i + 1
                while text[end] != '"':
                    end += 2 if text[end] == "\\" else 1
                end += 1
                literal = text[i + 1:end - 1]
            if PROSE.search(literal) and not any(s in TRANSLATING or s in EXEMPT for s in stack):
                line_start = text.rfind("\n", 0, i) + 1
                line_end = text.find("\n", end)
                prev_start = text.rfind("\n", 0, max(0, line_start - 1)) + 1
                if MARK not in text[prev_start:line_end if line_end >= 0 else len(text)]:
                    out.append((line, literal))
            line += text.count("\n", i, end)
            i = end
            continue
        if c == "\n":
            line += 1
        elif c in "({":
            before = re.search(r"([A-Za-z_][A-Za-z0-9_]*)\s*$", text[max(0, i - 80):i])
            stack.append(before.group(1) if before else "")
        elif c in ")}" and stack:
            stack.pop()
        i += 1
    return [(shown, n, lit) for n, lit in out]


def main():
    lupdate, folder, sources_list = sys.argv[1:4]
    catalogues = sorted(f for f in os.listdir(folder) if f.endswith(".ts"))
    faults = []
    if not catalogues:
        faults.append(f"no catalogues in {folder}")
    for name in catalogues:
        faults += catalogue_faults(os.path.join(folder, name), name)

    entries = [s for s in open(sources_list, encoding="utf-8").read().split("\n") if s]
    sources = [s for s in entries if not s.startswith("-")]
    with tempfile.TemporaryDirectory() as scratch:
        copies = []
        for name in catalogues:
            copies.append(os.path.join(scratch, name))
            shutil.copy(os.path.join(folder, name), copies[-1])
        run = subprocess.run([lupdate, "-silent", "-locations", "none", "-no-ui-lines", "@" + sources_list, "-ts", *copies],
                             capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            faults.append(f"lupdate failed: {run.stderr.strip()}")
        for copy in copies:
            faults += [f"after lupdate over the sources, {fault}"
                       for fault in catalogue_faults(copy, os.path.basename(copy))
                       if fault.endswith((": unfinished", ": vanished", ": obsolete", ": missing"))]

    root = os.path.commonpath(sources) if sources else ""
    for source in sources:
        for shown, n, literal in untranslated_literals(source, os.path.relpath(source, os.path.dirname(root))):
            faults.append(f"{shown}:{n}: text not through tr(): \"{literal}\" (translate it, or mark the line "
                          f"'{MARK}: <why>')")

    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} problem(s); catalogues: {', '.join(catalogues)}")
        return 1
    print(f"{len(catalogues)} catalogues complete for {len(sources)} sources")
    return 0


if __name__ == "__main__":
    sys.exit(main())
