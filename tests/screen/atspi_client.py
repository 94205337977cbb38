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
    cell-showing   WHEN SHOWING WIDTH HEIGHT   table 1's first cell: whether it is showing and
                                               its extents, WHEN "hidden" (the index shown) and
                                               "shown" (table 1 shown)
    page-area      WHEN NAME                   the name of the stacked area of the pages, WHEN
                                               "start" and "table 1"
    entry          WHEN NAME ROLE CHECKED      the role and checked state (0 or 1) of the
                                               sidebar's page entries, WHEN "start" and "shown"
                                               (after Enter on "Dictionnaire")
    image          NAME DESCRIPTION            every picture of the window (of every page)
    focus          KEYS ROW COLUMN ROW-HEADER COLUMN-HEADER NAME
                                               the cell a screen reader is given as the focus
                                               after KEYS, with the table's headers of its row
                                               and column
    heard          STEP ROLE NAME              each object given as the focus during STEP, in
                                               order (the entry's Enter, the save dialog's type
                                               list: Alt+Down, Escape, Down, Alt+Down; the
                                               help's Enter on a link)
    help-page      ROLE                        the role of the help's page as the help opens
    help-link      TEXT                        the text selected by each Tab in the help's page
    help-line      TEXT                        the line at the caret after Down in the page a
                                               link of the help has led to
    wait           WHAT                        a wait that ran out (30 seconds)

The steps: Tab and Enter on "Les déflexions" (the keyboard follows the link into table 1), Shift+Tab
back to the sidebar, Tab into the grid; then Down 13 times, Right, Right and Left; then Ctrl+C,
whose question Escape answers. Then Enter on "Dictionnaire" (given the keyboard through AT-SPI),
and Enter on "Enregistrer": in the save dialog, Tab to the type list, Alt+Down and Escape, Down
and Alt+Down, then Escape twice. Last F1: Tab, Tab and Enter on the help's second link, Down, and
Escape.
"""
import subprocess
import sys
import time

import pyatspi

import atspi_common
from atspi_common import every, find, wait_for

record = atspi_common.open_records(sys.argv[1])


focused = []  # the cells given the focus, in order
buttons = []  # the buttons given the focus
given = []  # every object given the focus: (role, name, object)
selections = []  # the texts selected in a text
carets = []  # the objects whose caret moved


def on_focus(event):
    try:
        if event.detail1 != 1:
            return
        given.append((event.source.getRoleName(), event.source.name, event.source))
        if event.source.getRole() == pyatspi.ROLE_TABLE_CELL:
            focused.append(event.source)
        elif event.source.getRole() == pyatspi.ROLE_PUSH_BUTTON:
            buttons.append(event.source.name)
    except Exception:  # an object gone before its event is read
        pass


def on_text(event):
    try:
        text = event.source.queryText()
        if event.type.startswith("object:text-selection-changed"):
            if text.getNSelections() > 0:
                start, end = text.getSelection(0)
                selections.append(text.getText(start, end))
        else:
            carets.append(event.source)
    except Exception:
        pass


TEXT_EVENTS = ("object:text-selection-changed", "object:text-caret-moved")
pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
pyatspi.Registry.registerEventListener(on_text, *TEXT_EVENTS)
app = atspi_common.application()
if app is None:
    sys.exit(0)

# The toolkit learns which events a client listens to from the registry: it asks for the list
# once, then follows the registry's signal of each new listener. A listener registered while
# the application was starting can fall between the two and never be told of; so, the
# application settled, the listener is registered again, which the application hears.
settled = time.monotonic() + 1
wait_for("the application settled", lambda: time.monotonic() > settled)
pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
pyatspi.Registry.deregisterEventListener(on_text, *TEXT_EVENTS)
pyatspi.Registry.registerEventListener(on_text, *TEXT_EVENTS)
record("app", app.name)

grid = find(app, pyatspi.ROLE_TABLE, "Les d\u00e9flexions")
table = grid.queryTable()
for row in range(table.nRows):
    header = table.getRowHeader(row)
    record("row-header", row, header.name if header is not None else "<none>")
blank = table.getAccessibleAt(13, 1)
record("cell", 13, 1, blank.name if blank is not None else "<none>")


def cell_showing(when):
    cell = table.getAccessibleAt(0, 0)
    extents = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    showing = int(cell.getState().contains(pyatspi.STATE_SHOWING))
    record("cell-showing", when, showing, extents.width, extents.height)


def page_area(when):
    area = find(app, pyatspi.ROLE_LAYERED_PANE)
    record("page-area", when, area.name if area is not None else "<none>")


def entries(when):
    for caption in ("Index", "Dictionnaire", "A propos"):
        entry = next((node for node in every_named(app, caption) if node.getRole() in BUTTONS), None)
        if entry is not None:
            checked = int(entry.getState().contains(pyatspi.STATE_CHECKED))
            record("entry", when, caption, entry.getRoleName(), checked)


BUTTONS = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_RADIO_BUTTON)


def every_named(root, name):
    nodes = []

    def walk(node):
        if node is None or node.getRole() == pyatspi.ROLE_TABLE:
            return
        if node.name == name:
            nodes.append(node)
        for child in node:
            walk(child)

    walk(root)
    return nodes


cell_showing("hidden")
page_area("start")
entries("start")
for image in every(app, pyatspi.ROLE_IMAGE):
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
cell_showing("shown")
page_area("table 1")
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


def focus_on(node, what):
    """Gives the keyboard to an object through AT-SPI and waits for its focus."""
    node.queryComponent().grabFocus()
    return wait_for(what, lambda: node.getState().contains(pyatspi.STATE_FOCUSED))


def heard_after(step, names, done):
    """Presses the keys, waits until done(given since) and records each object given the focus
    (a moment more, for the focus that follows, or none)."""
    before = len(given)
    key(*names)
    wait_for(step, lambda: done(given[before:]))
    settled = time.monotonic() + 0.5
    wait_for(step + " settled", lambda: time.monotonic() > settled)
    for role, name, _ in given[before:]:
        record("heard", step, role, name)


def sidebar(caption):
    return next(node for node in every_named(app, caption) if node.getRole() in BUTTONS)


# Enter on "Dictionnaire": its page is shown and the entry is told again, checked.
if focus_on(sidebar("Dictionnaire"), "the focus on Dictionnaire"):
    heard_after(
        "Dictionnaire Return",
        ["Return"],
        lambda since: any(role == "layered pane" for role, _, _ in since),
    )
    entries("shown")


def dialog_found():
    return any(
        window.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FILE_CHOOSER) for window in app
    )


# The save dialog of the dictionary: Down and Alt+Down on its type list.
if focus_on(sidebar("Enregistrer"), "the focus on Enregistrer"):
    key("Return")
    if wait_for("the save dialog", dialog_found):
        settled = time.monotonic() + 1
        wait_for("the save dialog settled", lambda: time.monotonic() > settled)
        # Tab from the file name to the type list.
        before = len(given)
        key("Tab")
        if wait_for(
            "the focus on the type list",
            lambda: any(role == "combo box" and "(*." in name for role, name, _ in given[before:]),
        ):
            opened = lambda since: any(role == "list" for role, _, _ in since)
            heard_after("Types alt+Down", ["alt+Down"], opened)
            heard_after(
                "Types Escape",
                ["Escape"],
                lambda since: any(role == "combo box" for role, _, _ in since),
            )
            heard_after(
                "Types Down",
                ["Down"],
                lambda since: any(role == "list item" for role, _, _ in since),
            )
            heard_after("Types Down alt+Down", ["alt+Down"], opened)
        key("Escape", "Escape")
        wait_for("the save dialog closed", lambda: not dialog_found())


def help_window():
    return next((window for window in app if window.name.startswith("Aide de")), None)


# The help: the page as it opens, its links on Tab, and Enter on the second.
before = len(given)
key("F1")
if wait_for(
    "the help's page",
    lambda: any(help_window() is not None and role != "frame" for role, _, _ in given[before:])
    and help_window() is not None
    and help_window().getState().contains(pyatspi.STATE_SHOWING),
):
    settled = time.monotonic() + 1
    wait_for("the help settled", lambda: time.monotonic() > settled)
    page = given[-1][2]
    record("help-page", page.getRoleName())
    for _ in range(2):
        count = len(selections)
        key("Tab")
        if wait_for("the help's link", lambda: len(selections) > count):
            record("help-link", selections[-1])
    # The link's page comes with its caret at its start.
    count = len(carets)
    heard_after("Help Return", ["Return"], lambda since: len(carets) > count)
    count = len(carets)
    key("Down")
    if wait_for("the caret after Down", lambda: len(carets) > count):
        text = carets[-1].queryText()
        line = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
        record("help-line", line[0])
    key("Escape")
