#!/usr/bin/env python3
"""The reference as HTML: a page for every topic of the help file (its @topic lines, read here
without the program's reader), the index page linking to each, every link resolving to a page
and every page's elements closed.

  check_help_html.py HELPFILE FOLDER"""
import html.parser
import os
import re
import sys

VOID = {"meta", "br", "hr", "img", "link", "input"}


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links, self.open, self.problems = [], [], []

    def handle_starttag(self, tag, attrs):
        if tag == "a" and dict(attrs).get("href"):
            self.links.append(dict(attrs)["href"])
        if tag not in VOID:
            self.open.append(tag)

    def handle_endtag(self, tag):
        if not self.open or self.open[-1] != tag:
            self.problems.append("</%s> closes <%s>" % (tag, self.open[-1] if self.open else ""))
        else:
            self.open.pop()


def main():
    help_file, folder = sys.argv[1:3]
    with open(help_file, encoding="utf-8") as f:
        topics = re.findall(r"^@topic\s+(\S+)", f.read(), re.MULTILINE)
    failures = []
    pages = {}
    for name in sorted(os.listdir(folder)):
        parser = Page()
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            parser.feed(f.read())
        parser.close()
        pages[name] = parser
        failures += ["%s: %s" % (name, p) for p in parser.problems]
        if parser.open:
            failures.append("%s: unclosed %s" % (name, parser.open))
    if "index.html" not in pages:
        return print("no index.html in %s" % folder) or 1
    for topic in topics:
        if topic + ".html" not in pages:
            failures.append("topic %s has no page" % topic)
        if topic + ".html" not in pages["index.html"].links:
            failures.append("the index does not link to topic %s" % topic)
    for name, page in pages.items():
        for link in page.links:
            if link.split("#")[0] not in pages:
                failures.append("%s: the link %s leads nowhere" % (name, link))
    print("%d topics, %d pages, %d links" % (len(topics), len(pages),
                                              sum(len(p.links) for p in pages.values())))
    for failure in failures:
        print(failure)
    return 1 if failures or not topics else 0


if __name__ == "__main__":
    sys.exit(main())
