#!/bin/sh
# MAKEKEY.BAT - the packet command of the "Registered Door Key" item.
# mercador has just written CUSTOM.LST in the current directory: line 1 the
# buyer's name as the BBS gave it, line 2 the BBS name the buyer typed (upper
# case, maybe empty). This leaves REGISTER.KEY in the packet directory.
# Both lines are the caller's own text: they are only ever data here.
PACKET=PACKET

{ IFS= read -r name; IFS= read -r bbs; } < CUSTOM.LST || exit 1
name=$(printf '%s' "$name" | tr -d '\r')
bbs=$(printf '%s' "$bbs" | tr -d '\r')
[ -n "$bbs" ] || bbs="(no BBS name given)"
key=$(printf '%s|%s' "$name" "$bbs" | cksum | cut -d ' ' -f 1)

tmp="$PACKET/REGISTER.KEY.$$"
printf 'MERCADOR EXAMPLE REGISTRATION KEY\r\nRegistered to: %s\r\nFor the BBS: %s\r\nKey: %s\r\n' \
  "$name" "$bbs" "$key" > "$tmp" && mv -f "$tmp" "$PACKET/REGISTER.KEY"
