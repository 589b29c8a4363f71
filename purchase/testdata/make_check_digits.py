#!/usr/bin/python3
# Writes check_digits.csv, the independent table the card-number and
# routing-number rules are tested against. The verdicts come from
# python-stdnum (Debian: apt-get install python3-stdnum), not from our code.
# Made with:  /usr/bin/python3 purchase/testdata/make_check_digits.py > purchase/testdata/check_digits.csv
#
# Columns: kind (card or routing), number, the stdnum verdict (1 valid),
# and the verdict our door must give: a card number also needs 13 to 19
# digits; a routing number also needs a first digit of at most 3, its first
# two digits outside the pairs assigned to no one (00, 13-20, 33-39) and a
# digit sum above 0.
import random

from stdnum import luhn
from stdnum.us import rtn

rng = random.Random(1996)


def digits(n):
    return ''.join(rng.choice('0123456789') for _ in range(n))


def changed(number, at):
    old = number[at]
    new = rng.choice([d for d in '0123456789' if d != old])
    return number[:at] + new + number[at + 1:]


rows = []


def card(number):
    ok = luhn.is_valid(number)
    rows.append(('card', number, ok, ok and 13 <= len(number) <= 19))


def routing(number):
    ok = rtn.is_valid(number)
    prefix = int(number[:2])
    assigned = 1 <= prefix <= 12 or 21 <= prefix <= 32
    rest = assigned and sum(map(int, number)) > 0
    rows.append(('routing', number, ok, ok and rest))


for length in (2, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 24):
    for _ in range(10):
        body = digits(length - 1)
        valid = body + luhn.calc_check_digit(body)
        card(valid)
        card(changed(valid, length - 1))
        card(changed(valid, rng.randrange(length - 1)))

for _ in range(40):
    body = rng.choice('0123') + digits(7)
    if body.startswith('00'):
        body = '0' + rng.choice('123456789') + body[2:]
    valid = body + rtn.calc_check_digit(body)
    routing(valid)
    routing(changed(valid, rng.randrange(9)))
for first in '456789':
    for _ in range(4):
        body = first + digits(7)
        routing(body + rtn.calc_check_digit(body))
for _ in range(12):
    body = '00' + digits(6)
    routing(body + rtn.calc_check_digit(body))
routing('000000000')
# Every two-digit prefix once with a right check digit: banks 01-12,
# thrifts 21-32, the unassigned pairs, and those of a first digit over 3
# (electronic 61-72, traveller's cheques 80 among them).
for prefix in range(100):
    body = '%02d' % prefix + digits(6)
    routing(body + rtn.calc_check_digit(body))
# More cards of every length a card has, and of one digit over it.
for length in (13, 14, 15, 16, 17, 18, 19, 20):
    for _ in range(2):
        body = digits(length - 1)
        card(body + luhn.calc_check_digit(body))

print('kind,number,stdnum,expected')
for kind, number, ok, expected in rows:
    print('%s,%s,%d,%d' % (kind, number, ok, expected))
