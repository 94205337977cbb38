#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes a PDF printer the system's default print queue, for the printing tests: starts the CUPS
# scheduler when it is not running and creates the queue "PDF" (CUPS-PDF). Jobs land as PDF files
# in ~/PDF/ of the user who printed. Run as root or by a user with sudo; running it again changes
# nothing.
set -euo pipefail

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
    echo "print-queue.sh: needs root or sudo; as root, run: $(realpath "$0")" >&2
    exit 1
fi
for tool in cupsd lpadmin lpstat; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "print-queue.sh: $tool is missing (install the Debian packages cups and printer-driver-cups-pdf)" >&2
        exit 1
    fi
done
if [ ! -e /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd ]; then
    echo "print-queue.sh: the CUPS-PDF driver is missing (Debian package printer-driver-cups-pdf)" >&2
    exit 1
fi

# lpstat -r answers 0 either way; its text tells.
scheduler_running() { [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ]; }

if ! scheduler_running; then
    as_root mkdir -p /run/cups
    as_root cupsd
    for _ in $(seq 1 50); do
        scheduler_running && break
        sleep 0.2
    done
    if ! scheduler_running; then
        echo "print-queue.sh: the CUPS scheduler did not start" >&2
        exit 1
    fi
fi

if ! lpstat -p PDF >/dev/null 2>&1; then
    as_root lpadmin -p PDF -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -E
fi
# The queue turns the job's PDF into PostScript for CUPS-PDF; the cairo renderer keeps the text
# of the page readable in the PDF that comes out (the default renderer loses its Unicode map).
as_root lpadmin -p PDF -o pdftops-renderer-default=pdftocairo
if [ "$(lpstat -d 2>/dev/null)" != "system default destination: PDF" ]; then
    as_root lpadmin -d PDF
fi
as_root cupsenable PDF >/dev/null 2>&1 || true
as_root cupsaccept PDF >/dev/null 2>&1 || true
# The folder of the user who runs the tests, by the password entry as CUPS-PDF reads it (which
# makes it too, but only once a job comes).
mkdir -p "$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
