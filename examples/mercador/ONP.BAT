#!/bin/sh
# ONP.BAT PROTOCOL - sends every file of the packet directory to the caller.
#   A  Xmodem (sx: one file a transfer, so one transfer per file)
#   B  Ymodem (sb)
#   C  Zmodem (sz -e: control characters escaped, so a BBS that translates
#      the door's output, as ENiGMA does, cannot take a Zmodem header apart)
# mercador runs this from its home directory and says in DOOR_LINE where the
# caller is: STDIO (the caller is on standard input and output), LOCAL (a
# local call: there is no one to send to) or the modem's tty device.
# Exit status: 0 only when every file went through; anything else tells the
# door the download failed (it offers the caller another try, then keeps the
# packet in UNDELIVERED for the sysop). The door removes the files it made
# for the caller afterwards; one node at a time runs this.
PACKET=PACKET

# On many BBSes standard error is the caller's line as well: messages go to
# a log in the door's directory, never into the middle of a transfer.
exec 2>>ONP.LOG
cd "$PACKET" || exit 1
set -- "$1"
for file in *; do
  [ -f "$file" ] && set -- "$@" "$file"
done
protocol=$1
shift
[ $# -gt 0 ] || exit 0

send() {
  case $protocol in
    A) for file in "$@"; do sx -b "$file" || return; done ;;
    B) sb -b "$@" ;;
    C) sz -b -e "$@" ;;
    *) echo "ONP.BAT: no protocol $protocol" >&2; return 1 ;;
  esac
}

case $DOOR_LINE in
  LOCAL)
    # The sysop trying the door out: keep the packet where he can read it.
    mkdir -p ../DOWNLOAD && cp -- "$@" ../DOWNLOAD/
    echo "Local call: the packet is in DOWNLOAD/ ($*)"
    sleep 2 ;;
  STDIO | "")
    send "$@" ;;
  *)
    send "$@" < "$DOOR_LINE" > "$DOOR_LINE" ;;
esac
