#!/bin/sh
# Runs a test program on a virtual X server with openbox managing its
# windows, as on a desktop: frames, placement and all.
#   run-with-window-manager.sh PROGRAM [ARGUMENTS...]
exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    openbox >/dev/null 2>&1 &
    manager=$!
    sleep 1
    QT_QPA_PLATFORM=xcb "$@"
    status=$?
    kill $manager 2>/dev/null
    exit $status' run "$@"
