#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""An AT-SPI client (pyatspi, what the Orca screen reader reads with) that listens to the window
program as a screen reader does, for the accessibility tests:

    atspi_client.py RECORDS

The program must run on $DISPLAY, with the keyboard on "Index" as started, on the session bus of
the environment. Drives it with xdotool and writes to RECORDS one line per fact, its fields
separated by tabs:

    app            NAME                        the application found on the bus
    row-header     ROW NAME                    Table.GetRowHeader of each row of table 1
    cell           ROW COLUMN NAME             table 1's cell 13, 1 (blank on the screen)
    checked        NAME 0|1                    the checked state of the sidebar's page entries
    image          NAME DESCRIPTION            every named picture of the window
    focus          KEYS ROW COLUMN ROW-HEADER COLUMN-HEADER NAME
                                               the cell a screen reader is given as the focus
                                               after KEYS, with the table's headers of its row
                                               and column
    wait           WHAT                        a wait that ran out (30 seconds)

The steps: Tab and Enter on "Les déflexions" (the keyboard follows the link into table 1), Shift+Tab
back to the sidebar, Tab into the grid; then Down 13 times, Right, Right and Left; then Ctrl+C,
whose question Escape answers.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

LIMIT = 30
records = open(sys.argv[1], "w", encoding="utf-8")


def record(*fields):
    records.write("\t".join(str(f).replace("\t", " ").replace("\n", " ") for f in fields) + "\n")
    records.flush()


focused = []  # the cells given the focus, in order
buttons = []  # the buttons given the focus


def on_focus(event):
    try:
        if event.detail1 != 1:
            return
        if event.source.getRole() == pyatspi.ROLE_TABLE_CELL:
            focused.append(event.source)
        elif event.source.getRole() == pyatspi.ROLE_PUSH_BUTTON:
            buttons.append(event.source.name)
    except Exception:  # an object gone before its event is read
        pass


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
# The main loop wakes at least every 50 ms so that the waits see their deadline.
GLib.timeout_add(50, lambda: True)
context = GLib.MainContext.default()


def wait_for(what, done):
    deadline = time.monotonic() + LIMIT
    while not done():
        if time.monotonic() > deadline:
            record("wait", what)
            return False
        context.iteration(True)
    return True


def find(root, role, name=None):
    """The first object of a role (and name) under root, depth first."""
    found = []

    def walk(node):
        if found or node is None:
            return
        if node.getRole() == role and (name is None or node.name == name):
            found.append(node)
            return
        if node.getRole() == pyatspi.ROLE_TABLE:
            return  # its cells are reached through its table interface
        for child in node:
            walk(child)

    walk(root)
    return found[0] if found else None


def every(root, role):
    nodes = []

    def walk(node):
        if node is None:
            return
        if node.getRole() == role:
            nodes.append(node)
        if node.getRole() == pyatspi.ROLE_TABLE:
            return
        for child in node:
            walk(child)

    walk(root)
    return nodes


desktop = pyatspi.Registry.getDesktop(0)
app = []


def app_found():
    for candidate in desktop:
        if candidate is not None and candidate.name == "Tracinor":
            app[:] = [candidate]
    return bool(app) and find(app[0], pyatspi.ROLE_TABLE, "Les d\u00e9flexions") is not None


if not wait_for("the application on the bus", app_found):
    sys.exit(0)
app = app[0]

# The toolkit learns which events a client listens to from the registry: it asks for the list
# once, then follows the registry's signal of each new listener. A listener registered while
# the application was starting can fall between the two and never be told of; so, the
# application settled, the listener is registered again, which the application hears.
settled = time.monotonic() + 1
wait_for("the application settled", lambda: time.monotonic() > settled)
pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
record("app", app.name)

grid = find(app, pyatspi.ROLE_TABLE, "Les d\u00e9flexions")
table = grid.queryTable()
for row in range(table.nRows):
    header = table.getRowHeader(row)
    record("row-header", row, header.name if header is not None else "<none>")
blank = table.getAccessibleAt(13, 1)
record("cell", 13, 1, blank.name if blank is not None else "<none>")

for caption in ("Index", "Dictionnaire", "A propos"):
    entry = find(app, pyatspi.ROLE_PUSH_BUTTON, caption) or find(
        app, pyatspi.ROLE_TOGGLE_BUTTON, caption
    )
    if entry is not None:
        record("checked", caption, int(entry.getState().contains(pyatspi.STATE_CHECKED)))

for image in every(app, pyatspi.ROLE_IMAGE):
    if image.name:
        record("image", image.name, image.description)


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "50", *names], check=True)


def focus_after(keys, names, cells=1):
    """Presses the keys, waits for the cells they give as the focus (each move of the keyboard's
    cell gives one) and records the last one."""
    before = len(focused)
    key(*names)
    if not wait_for("the focus after " + keys, lambda: len(focused) >= before + cells):
        return
    cell = focused[-1]
    index = cell.getIndexInParent()
    row, column = table.getRowAtIndex(index), table.getColumnAtIndex(index)
    row_header = table.getRowHeader(row)
    column_header = table.getColumnHeader(column)
    record(
        "focus",
        keys,
        row,
        column,
        row_header.name if row_header is not None else "<none>",
        column_header.name if column_header is not None else "<none>",
        cell.name,
    )


# Into table 1 by its index link, back to the sidebar, and Tab into the grid.
focus_after("Tab Return", ["Tab", "Return"])
key("shift+Tab")
wait_for(
    "the sidebar after Shift+Tab",
    lambda: not grid.getState().contains(pyatspi.STATE_FOCUSED),
)
focus_after("Tab", ["Tab"])
focus_after("Down x13", ["Down"] * 13, 13)
focus_after("Right", ["Right"])
focus_after("Right", ["Right"])
focus_after("Left", ["Left"])
# Ctrl+C asks its question; Escape answers it and the grid has the keyboard again.
before = len(buttons)
key("ctrl+c")
if wait_for("the question of Ctrl+C", lambda: len(buttons) > before):
    focus_after("Ctrl+C Escape", ["Escape"])
records.close()
