#!/bin/sh
# Lays out what the example BBS needs beside its committed files: the BBS
# user file BBS/SFUSERS.DAT and the empty packet directory. Run in the copy
# that mercador runs in (make demo does).
#
# SFUSERS.DAT holds fixed records of 315 bytes, record 1 first; SFDOORS.DAT
# line 1 is the caller's record number less one. mercador reads and writes
# only the subscription expiry in bytes 152-155 (a DOS date-time stamp,
# little-endian, time word first); here the rest of a record is the user's
# name, blank-padded to 36 bytes, and zero bytes.
set -eu
cd "$(dirname "$0")"

# record NAME DATE-LOW DATE-HIGH: the date word's two bytes in octal.
record() {
  printf '%-36.36s' "$1"
  head -c 116 /dev/zero                  # bytes 36-151
  printf "\\000\\000\\$2\\$3"            # 152-155: time 0, then the DOS date
  head -c 159 /dev/zero                  # 156-314
}

{
  record "PAT SYSOP" 237 135             # 12-31-2026: (46 * 512) + (12 * 32) + 31
  record "BOB BUYER" 335 134             # 06-29-2026
  record "ALICE CALLER" 057 134          # 01-15-2026, as in BBS/DOOR.SYS
  record "CAROL COLLECTOR" 000 000       # no expiry
} > BBS/SFUSERS.DAT
mkdir -p PACKET
