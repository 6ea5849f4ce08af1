#!/usr/bin/env python3
"""Writes the tessary-cli(1) manual page from the program's own usage text (read on stdin)."""
import re
import sys

version = sys.argv[1] if len(sys.argv) > 1 else ""
date = sys.argv[2] if len(sys.argv) > 2 else ""


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return ("\\&" + text) if text[:1] in (".", "'") else text


entries = []  # [syntax, note]
for raw in sys.stdin.read().splitlines():
    if raw.strip() in ("", "usage:"):
        continue
    m = re.match(r"^  tessary-cli (\S.*)$", raw)
    if not m:
        # A continuation line: more of the note above.
        if entries:
            entries[-1][1] = (entries[-1][1] + " " + raw.strip()).strip()
        continue
    body = m.group(1)
    parts = re.split(r"\s{2,}", body, maxsplit=1)
    syntax = parts[0].strip()
    note = parts[1].strip() if len(parts) > 1 else ""
    if note.startswith("(") and note.endswith(")"):
        note = note[1:-1]
    elif note.startswith("(") and not note.endswith(")"):
        note = note[1:]
    entries.append([syntax, note])

if not entries:
    sys.exit("make_man_page: no usage lines on stdin")
for e in entries:
    e[1] = e[1].rstrip(")") if e[1].count(")") > e[1].count("(") else e[1]

out = []
out.append('.TH TESSARY\\-CLI 1 "%s" "tessary %s" "User Commands"' % (date, roff(version)))
out.append(".SH NAME")
out.append("tessary\\-cli \\- the terminal companion of the Tessary finance tracker")
out.append(".SH SYNOPSIS")
out.append(".B tessary\\-cli")
out.append(".I COMMAND")
out.append(".RI [ ARGUMENTS ]")
out.append(".br")
out.append(".B tessary\\-cli \\-\\-version")
out.append(".SH DESCRIPTION")
out.append("tessary\\-cli reaches the same Solid pod as the Tessary desktop program: it logs in, reads and "
           "writes the encrypted accounts document and other files of the app, makes and restores backups, "
           "and reads portfolio backups, exchange rates and share prices.")
out.append("Passwords and security keys are read from standard input only, never from the command line.")
out.append(".SH COMMANDS")
for syntax, note in entries:
    words = syntax.split(" ")
    # The command's own words in bold, its arguments as typed.
    head = []
    rest = []
    for w in words:
        if not rest and re.fullmatch(r"[a-z][a-z-]*", w):
            head.append(w)
        else:
            rest.append(w)
    out.append(".TP")
    line = "\\fB%s\\fR" % roff(" ".join(head))
    if rest:
        line += " " + roff(" ".join(rest))
    out.append(line)
    out.append(roff(note) if note else ".")
out.append(".SH EXIT STATUS")
out.append("0 when the command did what was asked, 1 when it failed (the reason on standard error), "
           "2 for a command line it does not understand.")
out.append(".SH ENVIRONMENT")
for name, what in [
    ("TESSARY_CONFIG_DIR", "folder of the preferences file tessary.ini (default ~/.config/tessary)"),
    ("TESSARY_POD_SERVER", "the default pod server"),
    ("TESSARY_OIDC_CLIENT_ID", "address of the app's client identifier document"),
    ("TESSARY_EXCHANGE_RATES_URL", "the exchange-rate service"),
    ("TESSARY_SHARE_PRICES_URL", "the share-price service"),
]:
    out.append(".TP")
    out.append(".B " + roff(name))
    out.append(roff(what))
out.append(".SH SEE ALSO")
out.append(".BR tessary (1)")
print("\n".join(out))
