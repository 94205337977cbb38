#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""An AT-SPI client (pyatspi) that drives the window program through the actions a screen reader
offers, with no key and no pointer, for the Wayland tests:

    atspi_actions.py RECORDS

The program must run on the session bus of the environment, its index page shown. Presses the
index page's link "Les déflexions", then Copier once table 1 is shown, then Oui in the question
Copier asks; appends to RECORDS one line per step done, its fields separated by tabs:

    copied   NAME     the object whose action was done: "Les déflexions", "Copier", "Oui"
    wait     WHAT     a wait that ran out (30 seconds)
"""
import sys

import pyatspi

import atspi_common
from atspi_common import find, wait_for

record = atspi_common.open_records(sys.argv[1], "a")


def press(node):
    """Does the object's "Press" action. The window answers at once and clicks the entry
    afterwards, so that a click which asks a question (Copier) does not hold the reader."""
    action = node.queryAction()
    for index in range(action.nActions):
        if action.getName(index) == "Press":
            action.doAction(index)
            record("copied", node.name)
            return
    raise RuntimeError("no Press action on " + node.name)


app = atspi_common.application(pyatspi.ROLE_LINK)
if app is None:
    sys.exit(0)

press(find(app, pyatspi.ROLE_LINK, "Les d\u00e9flexions"))
grid = find(app, pyatspi.ROLE_TABLE, "Les d\u00e9flexions")
if not wait_for("table 1 shown", lambda: grid.getState().contains(pyatspi.STATE_SHOWING)):
    sys.exit(0)

press(find(app, pyatspi.ROLE_PUSH_BUTTON, "Copier"))
yes = []


def question_asked():
    for window in app:
        if window is not None and window.name == "Confirmation":
            yes[:] = [find(window, pyatspi.ROLE_PUSH_BUTTON, "Oui")]
    return bool(yes) and yes[0] is not None


if wait_for("the question of Copier", question_asked):
    press(yes[0])
