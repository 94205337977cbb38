#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""An AT-SPI client that reaches the far parts of a window larger than its screen, for the screen
tests of a large scale factor:

    reach_client.py RECORDS SHOTS keyboard|pointer SCALE

The program must run on $DISPLAY, as started, on the session bus of the environment. Drives it
with xdotool, from the keyboard alone or with the pointer alone, and writes to RECORDS one line
per fact, its fields separated by tabs, extents in the screen's pixels (the toolkit gives them in
pixels of the window's layout, SCALE times fewer):

    screen    WIDTH HEIGHT                 the screen
    window    X Y WIDTH HEIGHT             the window (xdotool)
    view      X Y WIDTH HEIGHT             the part of the screen where the window shows its
                                           surface: the screen less the window's scroll bars
    extents   STEP WHAT X Y WIDTH HEIGHT   an object's extents after a step: "credit" (the credit
                                           line), "mail" (the mail link), "last-row" and
                                           "last-women" (table 1's last row, its first cell and its
                                           value for women)
    wait      WHAT                         a wait that ran out (30 seconds)

The keyboard's steps: "start"; "end" after Tab and Enter on "Les déflexions" (the keyboard follows
the link into table 1), End and Right three times; "mail" after Tab. The pointer's steps: "start";
"end" after the wheel over the index page until "Les déflexions" is seen, a click on it, the wheel
over the table until its last row and the credit line are seen, and clicks on the horizontal
scroll bar's right arrow until the women's column is seen. SHOTS/STEP.png is the screen after each
step.
"""
import subprocess
import sys

import pyatspi

import atspi_common
from atspi_common import every, find, pause, wait_for

record = atspi_common.open_records(sys.argv[1])
shots = sys.argv[2]
way = sys.argv[3]
scale = float(sys.argv[4])


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


app = atspi_common.application()
if app is None:
    sys.exit(0)
pause(1)

width, height = run("xdotool", "getdisplaygeometry").split()
record("screen", width, height)
window = run("xdotool", "search", "--onlyvisible", "--name", "TRACINOR 1.0").split()[0]
geometry = dict(
    line.split("=") for line in run("xdotool", "getwindowgeometry", "--shell", window).split()
)
record("window", geometry["X"], geometry["Y"], geometry["WIDTH"], geometry["HEIGHT"])

credit = find(app, name="Tracinor 1.0 - valeurs normales de l'ECG")
mail = find(app, name="contact@example.org")
grid = find(app, pyatspi.ROLE_TABLE, "Les d\u00e9flexions")
table = grid.queryTable()
link = find(app, [pyatspi.ROLE_LINK, pyatspi.ROLE_PUSH_BUTTON], "Les d\u00e9flexions")


def extents(node):
    if node is None:
        return None
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return tuple(round(v * scale) for v in (box.x, box.y, box.width, box.height))


# The window's own scroll bars lie along its right and bottom edges, beyond every other bar.
view = [0, 0, int(width), int(height)]
window_bars = [b for b in every(app, pyatspi.ROLE_SCROLL_BAR) if extents(b)[2] > 0]
across = [b for b in window_bars if extents(b)[2] > extents(b)[3]]
down = [b for b in window_bars if extents(b)[3] > extents(b)[2]]
if across:
    view[3] = min(view[3], max(extents(b)[1] for b in across))
if down:
    view[2] = min(view[2], max(extents(b)[0] for b in down))
record("view", *view)


def inside(node):
    box = extents(node)
    return (
        box is not None
        and box[2] > 0
        and box[0] >= view[0]
        and box[1] >= view[1]
        and box[0] + box[2] <= view[2]
        and box[1] + box[3] <= view[3]
    )


def seen_down(node):
    """Whether an object's top and bottom are in the view."""
    box = extents(node)
    return box is not None and box[3] > 0 and box[1] >= view[1] and box[1] + box[3] <= view[3]


def last_row():
    return table.getAccessibleAt(table.nRows - 1, 0)


def last_women():
    return table.getAccessibleAt(table.nRows - 1, 3)


def step(name):
    pause(0.5)
    for what, node in (
        ("credit", credit),
        ("mail", mail),
        ("last-row", last_row()),
        ("last-women", last_women()),
    ):
        box = extents(node)
        if box is not None:
            record("extents", name, what, *box)
    run("import", "-window", "root", "%s/%s.png" % (shots, name))


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "80", *names], check=True)


def wheel_over(node, until, button="5"):
    """Turns the wheel over the middle of the part of an object in the view, a notch at a time,
    until `until` holds."""
    for _ in range(80):
        if until():
            return True
        x, y, w, h = extents(node)
        x0, y0 = max(x, view[0]), max(y, view[1])
        x1, y1 = min(x + w, view[2]), min(y + h, view[3])
        subprocess.run(
            ["xdotool", "mousemove", str((x0 + x1) // 2), str((y0 + y1) // 2), "click", button],
            check=True,
        )
        pause(0.1)
    record("wait", "the wheel")
    return until()


step("start")
if way == "keyboard":
    key("Tab", "Return")
    wait_for("the table's focus", lambda: grid.getState().contains(pyatspi.STATE_FOCUSED))
    key("End", "Right", "Right", "Right")
    wait_for("the last row seen", lambda: inside(last_women()))
    step("end")
    key("Tab")
    wait_for("the mail link's focus", lambda: mail.getState().contains(pyatspi.STATE_FOCUSED))
    wait_for("the credit line seen", lambda: inside(credit))
    step("mail")
else:
    # The wheel over the index page's banner.
    wheel_over(find(app, pyatspi.ROLE_IMAGE, "TRACINOR"), lambda: seen_down(link))
    x, y, w, h = extents(link)
    x, y = (max(x, view[0]) + min(x + w, view[2])) // 2, y + h // 2
    subprocess.run(
        ["xdotool", "mousemove", str(x - 3), str(y), "mousemove", str(x), str(y), "click", "1"],
        check=True,
    )
    wait_for("the table shown", lambda: grid.getState().contains(pyatspi.STATE_SHOWING))
    pause(0.5)
    wheel_over(grid, lambda: seen_down(last_row()) and seen_down(credit))
    # The window's horizontal scroll bar, along its bottom edge: a click on its track beside the
    # right arrow pages it to the right.
    if across:
        bar = max(across, key=lambda b: extents(b)[1])
        x, y, w, h = extents(bar)
        for _ in range(40):
            if inside(last_women()) and inside(credit):
                break
            subprocess.run(
                ["xdotool", "mousemove", str(x + w - 2 * h), str(y + h // 2), "click", "1"],
                check=True,
            )
            pause(0.1)
    else:
        record("wait", "the window's horizontal scroll bar")
    step("end")
