# Sourced by the scripts that start the real program. xvfb-run -a picks a display by looking for a free number, so
# two runs started at once (another checkout's tests, say) can take the same one; Xvfb -displayfd lets the server
# take a free one itself.
# usage: with_xvfb COMMAND [ARG...]  -- runs COMMAND with DISPLAY set to a new 1024x768x24 server, returns its status
with_xvfb() {
    local fifo dir server display rc=0
    dir=$(mktemp -d)
    fifo=$dir/display
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>"$dir/server.log" &
    server=$!
    display=$(head -n1 <"$fifo" || true)
    if [ -z "$display" ]; then
        echo "Xvfb did not start:"
        cat "$dir/server.log"
        rm -rf "$dir"
        return 1
    fi
    DISPLAY=:$display "$@" || rc=$?
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -rf "$dir"
    return $rc
}
