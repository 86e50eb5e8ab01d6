#!/usr/bin/env python3
"""Every relative link of the README, of docs/ and of the examples' README
leads somewhere: the file (or folder) is there, inside the project, and a
#anchor names a heading of the target as GitHub makes its anchors.

Before it reads the pages it checks itself on a small project of its own, so
a checker that has stopped seeing broken links fails too.

Usage: links_test.py DROWSMERE ASSETS_DIR  (the project is ASSETS_DIR/..)"""
import glob
import html
import os
import re
import sys
import tempfile
import urllib.parse

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
ATX_HEADING = re.compile(r"^ {0,3}#{1,6}(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$")
SETEXT_UNDERLINE = re.compile(r"^ {0,3}(?:=+|-+)[ \t]*$")
# A code span may run over a line break but not over a blank line.
CODE_SPAN = re.compile(r"(?<!`)(`+)(?!`)((?:[^\n]|\n(?![ \t]*\n))+?)(?<!`)\1(?!`)")
INLINE_LINK = re.compile(r"\]\(\s*<?([^()\s<>]*)>?(?:\s+(?:\"[^\"]*\"|'[^']*'))?\s*\)")
REFERENCE_DEFINITION = re.compile(r"^ {0,3}\[(?!\^)[^\]]+\]:\s*<?(\S+?)>?(?:\s|$)", re.M)
HTML_TARGET = re.compile(r"<(?:a|img)\b[^>]*?\b(?:href|src)\s*=\s*[\"']([^\"']*)[\"']", re.I)
HTML_ANCHOR = re.compile(r"<[a-z][^>]*?\b(?:id|name)\s*=\s*[\"']([^\"']+)[\"']", re.I)
EXTERNAL = re.compile(r"^(?:[a-z][a-z0-9+.-]*:|//)", re.I)
LINE_ANCHOR = re.compile(r"^L\d+(?:-L\d+)?$")


def without_fences(text):
    """The text with its fenced blocks blanked, line breaks kept, so that
    what is quoted as code is neither a link nor a heading."""
    lines, fence = [], None
    for line in text.split("\n"):
        opening = FENCE.match(line)
        if fence:
            if opening and opening.group(1)[0] == fence[0] and len(opening.group(1)) >= len(fence) \
                    and not line.strip()[len(opening.group(1)):].strip():
                fence = None
            lines.append("")
        elif opening:
            fence = opening.group(1)
            lines.append("")
        else:
            lines.append(line)
    return "\n".join(lines)


def without_code(text):
    """The text with fenced blocks and code spans blanked, line breaks kept."""
    return CODE_SPAN.sub(lambda m: "`" + re.sub(r"[^\n]", " ", m.group(2)) + "`", without_fences(text))


def heading_text(markdown):
    """What a heading shows: code spans' contents as they are, links and
    pictures by their words, no tags, no emphasis marks, entities decoded."""
    shown, last = [], 0
    for span in CODE_SPAN.finditer(markdown):
        shown.append(plain(markdown[last:span.start()]))
        shown.append(span.group(2).strip() if span.group(2).strip() else span.group(2))
        last = span.end()
    shown.append(plain(markdown[last:]))
    return "".join(shown).strip()


def plain(markdown):
    markdown = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", markdown)
    markdown = re.sub(r"<[^>]+>", "", markdown)
    markdown = re.sub(r"(\*+|(?<![\w])_+|_+(?![\w]))", "", markdown)
    return html.unescape(markdown)


def slug(text):
    """GitHub's anchor of a heading: lower case, every character but letters,
    digits, '_', '-' and spaces dropped, then each space a hyphen."""
    kept = "".join(c for c in text.lower() if c.isalnum() or c in "_- ")
    return kept.replace(" ", "-")


def anchors(text):
    """The anchors of a page: one a heading (a repeated one numbered -1, -2,
    as GitHub numbers them) and any id or name of its HTML."""
    fenceless = without_fences(text)
    lines = fenceless.split("\n")
    found, seen = set(), {}
    for number, line in enumerate(lines):
        heading = ATX_HEADING.match(line)
        if heading:
            title = heading.group(1) or ""
        elif number > 0 and SETEXT_UNDERLINE.match(line) and lines[number - 1].strip() \
                and not lines[number - 1].lstrip().startswith(("|", "#", "-", "*", ">")) \
                and not SETEXT_UNDERLINE.match(lines[number - 1]):
            title = lines[number - 1]
        else:
            continue
        base = slug(heading_text(title))
        anchor, count = base, seen.get(base, 0)
        while anchor in found:
            count += 1
            anchor = f"{base}-{count}"
        seen[base] = count
        found.add(anchor)
    found.update(HTML_ANCHOR.findall(fenceless))
    return found


def links(text):
    """(line number, target) of every link of a page that is not code."""
    visible = without_code(text)
    for pattern in (INLINE_LINK, REFERENCE_DEFINITION, HTML_TARGET):
        for match in pattern.finditer(visible):
            yield visible.count("\n", 0, match.start()) + 1, match.group(1)


def broken_links(root, pages):
    """One line for each link of the pages (paths below root) that leads
    nowhere, and how many links there were."""
    root = os.path.realpath(root)
    problems, count, page_anchors = [], 0, {}

    def anchors_of(path):
        if path not in page_anchors:
            with open(path, encoding="utf-8") as page:
                page_anchors[path] = anchors(page.read())
        return page_anchors[path]

    for page in pages:
        path = os.path.join(root, page)
        with open(path, encoding="utf-8") as source:
            text = source.read()
        for line, target in links(text):
            count += 1
            where = f"{page}:{line}: {target or '(empty)'}"
            if EXTERNAL.match(target):
                continue
            address, _, anchor = target.partition("#")
            address = urllib.parse.unquote(address.partition("?")[0])
            anchor = urllib.parse.unquote(anchor)
            if not address and not anchor:
                problems.append(f"{where}: an empty link")
                continue
            if address.startswith("/"):
                problems.append(f"{where}: a path from the top of a machine, not relative to the page")
                continue
            resolved = os.path.realpath(os.path.join(os.path.dirname(path), address)) if address else path
            if resolved != root and not resolved.startswith(root + os.sep):
                problems.append(f"{where}: leads out of the project")
            elif not os.path.exists(resolved):
                problems.append(f"{where}: no such file")
            elif "#" in target:
                if os.path.isdir(resolved):
                    problems.append(f"{where}: an anchor in a folder")
                elif resolved.endswith(".md"):
                    if anchor not in anchors_of(resolved):
                        problems.append(f"{where}: no heading of {os.path.relpath(resolved, root)} has the anchor #{anchor}")
                elif not LINE_ANCHOR.match(anchor):
                    problems.append(f"{where}: #{anchor} is neither a heading nor a line of that file")
    return problems, count


def check_the_checker():
    """The checker on a project of its own: each link below is either one
    that resolves or one it must report. The anchors are GitHub's, worked
    out by hand from its rule."""
    page = "\n".join([
        "# Top",
        "## Play it in a web browser",
        "## `--frames` and PNG",
        "## What's new? (2.0)",
        "## The [toolkit](#top)'s *calls*",
        "## Twice",
        "## Twice",
        "Underlined",
        "----------",
        "```",
        "# fenced, not a heading",
        "[fenced](missing-fenced.md)",
        "```",
        "`[quoted](missing-quoted.md)` is code, not a link",
        '<a id="by-hand"></a>',
        "",
    ])
    cases = [
        ("a.md#play-it-in-a-web-browser", True),
        ("a.md#--frames-and-png", True),
        ("a.md#whats-new-20", True),
        ("a.md#the-toolkits-calls", True),
        ("a.md#twice", True),
        ("a.md#twice-1", True),
        ("a.md#twice-2", False),
        ("a.md#underlined", True),
        ("a.md#by-hand", True),
        ("#top", True),
        ("a.md", True),
        ("sub/", True),
        ("sub/c.md#top", True),
        ("b.txt", True),
        ("b.txt#L3-L5", True),
        ("https://example.org/missing.md", True),
        ("a%2Emd#top", True),
        ("a.md#fenced-not-a-heading", False),
        ("a.md#Play-it-in-a-web-browser", False),
        ("a.md#play-it", False),
        ("missing.md", False),
        ("sub/missing.md#top", False),
        ("b.txt#section", False),
        ("sub#top", False),
        ("../outside.md", False),
        ("/a.md", False),
    ]
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "project")
        os.makedirs(os.path.join(root, "sub"))
        for name, text in (("outside.md", "# Top\n"), ("project/b.txt", "one\ntwo\n"),
                           ("project/sub/c.md", "Top\n===\n"),
                           ("project/a.md", page + "".join(f"[case]({target})\n" for target, _ in cases))):
            with open(os.path.join(scratch, name), "w", encoding="utf-8") as out:
                out.write(text)
        problems, count = broken_links(root, ["a.md"])
    failures = []
    # The cases and the link in a heading; none of what is code.
    if count != len(cases) + 1:
        failures.append(f"the checker saw {count} links in its own page, not the {len(cases) + 1} it holds")
    for target, resolves in cases:
        reported = any(problem.split(": ", 2)[1] == target for problem in problems)
        if reported == resolves:
            failures.append(f"the checker {'reported' if reported else 'missed'} the link {target}")
    return failures


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1])
        return 2
    failures = check_the_checker()
    root = os.path.dirname(os.path.realpath(sys.argv[2]))
    pages = ["README.md", "examples/README.md"] + sorted(
        os.path.relpath(page, root) for page in glob.glob(os.path.join(root, "docs", "*.md")))
    problems, count = broken_links(root, pages)
    for failure in failures + problems:
        print("FAIL:", failure)
    if failures or problems:
        return 1
    print(f"all {count} links of {len(pages)} pages resolve")
    return 0


if __name__ == "__main__":
    sys.exit(main())
