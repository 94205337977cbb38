# SPDX-License-Identifier: GPL-3.0-or-later
"""What the AT-SPI clients of the screen tests share: their records, their waits, the search of
the window's objects and the window program found on the bus. Imported from the folder of the
client that runs."""
import time

import pyatspi
from gi.repository import GLib

LIMIT = 30  # seconds a wait may last

# The clients listen for events while they wait: the main context runs, woken every 50 ms.
GLib.timeout_add(50, lambda: True)
context = GLib.MainContext.default()


class Records:
    """RECORDS: one line per fact, its fields separated by tabs."""

    def __init__(self, path, mode="w"):
        self.file = open(path, mode, encoding="utf-8")

    def __call__(self, *fields):
        self.file.write(
            "\t".join(str(f).replace("\t", " ").replace("\n", " ") for f in fields) + "\n")
        self.file.flush()


record = None  # the client's records, where wait_for writes the waits that ran out


def open_records(path, mode="w"):
    """The client's records, from now on also those of the waits."""
    global record
    record = Records(path, mode)
    return record


def wait_for(what, done):
    """Runs the main context until done() is true, or LIMIT seconds; then records the wait that
    ran out. An object gone or not yet there while the window changes counts as not done."""
    deadline = time.monotonic() + LIMIT
    while True:
        try:
            if done():
                return True
        except Exception:
            pass
        if time.monotonic() > deadline:
            record("wait", what)
            return False
        context.iteration(True)


def pause(seconds):
    end = time.monotonic() + seconds
    wait_for("a pause", lambda: time.monotonic() > end)


def find(root, roles=None, name=None):
    """The first object under root, depth first, of one of the roles (a role, a list of them, or
    any) and of the name (or any). A table's cells are left out: they are reached through its
    table interface."""
    if roles is not None and not isinstance(roles, (list, tuple, set)):
        roles = [roles]
    found = []

    def walk(node):
        if found or node is None:
            return
        if (roles is None or node.getRole() in roles) and (name is None or node.name == name):
            found.append(node)
            return
        if node.getRole() == pyatspi.ROLE_TABLE:
            return
        for child in node:
            walk(child)

    walk(root)
    return found[0] if found else None


def every(root, role):
    """Every object of a role under root, tables' cells left out."""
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


def application(ready_role=pyatspi.ROLE_TABLE):
    """The window program on the bus, once its object of ready_role named "Les déflexions" is
    there; None (and the wait recorded) when it does not come."""
    desktop = pyatspi.Registry.getDesktop(0)
    app = []

    def found():
        for candidate in desktop:
            if candidate is not None and candidate.name == "Tracinor":
                app[:] = [candidate]
        return bool(app) and find(app[0], ready_role, "Les d\u00e9flexions") is not None

    return app[0] if wait_for("the application on the bus", found) else None
