#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A cups-pdf printer queue for the end-to-end printing test.
#
#   tests/print/cups-queue.sh start   start cupsd when it is not running, add
#                                     the queue, and print the two variables
#                                     the test reads (ORVELLE_CUPS_QUEUE,
#                                     ORVELLE_CUPS_PDF_DIR) as shell lines
#   tests/print/cups-queue.sh env     print those two lines again
#   tests/print/cups-queue.sh stop    remove the queue, and stop cupsd when
#                                     start started it
#
# Typical use:  eval "$(tests/print/cups-queue.sh start)"; ctest ...;
#               tests/print/cups-queue.sh stop
#
# Needs root (or sudo), cups and printer-driver-cups-pdf. Settings, from the
# environment: ORVELLE_CUPS_QUEUE (queue name, default orvelle-pdf) and
# ORVELLE_CUPS_PDF_DIR (where cups-pdf writes the PDF files, default
# /var/spool/cups-pdf/orvelle). The queue has a cups-pdf configuration of its
# own (/etc/cups/cups-pdf-<queue>.conf, chosen by the device URI
# cups-pdf:/<queue>), so the system's PDF queue, if any, is left alone.
set -eu

QUEUE=${ORVELLE_CUPS_QUEUE:-orvelle-pdf}
OUT_DIR=${ORVELLE_CUPS_PDF_DIR:-/var/spool/cups-pdf/orvelle}
STATE_DIR=${ORVELLE_CUPS_STATE_DIR:-/tmp/orvelle-cups}
CONF=/etc/cups/cups-pdf-$QUEUE.conf
PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

case "$QUEUE" in
*[!A-Za-z0-9_-]* | "")
    echo "cups-queue.sh: queue name must be letters, digits, - or _" >&2
    exit 2
    ;;
esac

if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi

say_env() {
    echo "ORVELLE_CUPS_QUEUE=$QUEUE; export ORVELLE_CUPS_QUEUE"
    echo "ORVELLE_CUPS_PDF_DIR=$OUT_DIR; export ORVELLE_CUPS_PDF_DIR"
}

cupsd_up() {
    lpstat -r 2>/dev/null | grep -q "is running"
}

start() {
    for tool in cupsd lpadmin lpstat; do
        if ! command -v "$tool" >/dev/null 2>&1 && [ ! -x "/usr/sbin/$tool" ]; then
            echo "cups-queue.sh: $tool is missing (install cups)" >&2
            exit 1
        fi
    done
    if [ ! -x /usr/lib/cups/backend/cups-pdf ] || [ ! -f "$PPD" ]; then
        echo "cups-queue.sh: cups-pdf is missing (install printer-driver-cups-pdf)" >&2
        exit 1
    fi
    mkdir -p "$STATE_DIR"
    if ! cupsd_up; then
        # In the foreground of a background shell, so that its pid is ours to stop.
        $SUDO /usr/sbin/cupsd -f >"$STATE_DIR/cupsd.log" 2>&1 &
        echo $! >"$STATE_DIR/cupsd.pid"
        i=0
        until cupsd_up; do
            i=$((i + 1))
            if [ "$i" -gt 100 ]; then
                echo "cups-queue.sh: cupsd did not start; see $STATE_DIR/cupsd.log" >&2
                exit 1
            fi
            sleep 0.1
        done
    fi
    $SUDO mkdir -p "$OUT_DIR"
    $SUDO chmod 1777 "$OUT_DIR"
    # Every user's files land in one directory, named after the job title.
    $SUDO sh -c "cat >'$CONF'" <<EOF
Out $OUT_DIR
AnonDirName $OUT_DIR
Label 0
TitlePref 1
Grp lpadmin
Log $STATE_DIR
UserUMask 0022
EOF
    # cups-pdf takes PostScript. The default PDF-to-PostScript step
    # (Ghostscript) turns the embedded faces into Type 3 glyphs without a
    # character map, which looks right but leaves no text to read back;
    # Cairo's keeps the faces and their text.
    $SUDO /usr/sbin/lpadmin -p "$QUEUE" -E -v "cups-pdf:/$QUEUE" -P "$PPD" \
        -o printer-error-policy=abort-job -o pdftops-renderer-default=pdftocairo
    $SUDO /usr/sbin/cupsenable "$QUEUE" 2>/dev/null || true
    $SUDO /usr/sbin/cupsaccept "$QUEUE" 2>/dev/null || true
    say_env
}

stop() {
    if cupsd_up; then
        $SUDO /usr/sbin/lpadmin -x "$QUEUE" 2>/dev/null || true
    fi
    $SUDO rm -f "$CONF"
    if [ -f "$STATE_DIR/cupsd.pid" ]; then
        pid=$(cat "$STATE_DIR/cupsd.pid")
        # The pid is the shell (or sudo) that runs cupsd -f; stop cupsd itself.
        child=$(pgrep -P "$pid" -x cupsd 2>/dev/null || true)
        for p in $child $pid; do
            $SUDO kill "$p" 2>/dev/null || true
        done
        i=0
        while kill -0 "$pid" 2>/dev/null && [ "$i" -lt 50 ]; do
            i=$((i + 1))
            sleep 0.1
        done
        rm -f "$STATE_DIR/cupsd.pid"
    fi
}

case "${1:-}" in
start) start ;;
stop) stop ;;
env) say_env ;;
*)
    echo "usage: $0 start|env|stop" >&2
    exit 2
    ;;
esac
