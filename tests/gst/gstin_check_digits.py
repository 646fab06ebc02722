# Writes random GSTINs for the GST check-digit test, with python-stdnum's
# verdict on each: gstin_check_digits.py N SEED OUT writes N lines
# "GSTIN|1" (valid) or "GSTIN|0". Every body has the right form (state
# code, PAN, entity, "Z"); the check character is right about half the time
# and the whole GSTIN is in small letters now and then.
import random
import sys

from stdnum import luhn
from stdnum.in_ import gstin

ALPHABET = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'
LETTERS = ALPHABET[10:]


def one(rng):
    body = rng.choice(sorted(gstin._STATE_CODES))
    body += ''.join(rng.choice(LETTERS) for _ in range(3)) + rng.choice('ABCFGHLJPTK') + rng.choice(LETTERS)
    body += '%04d' % rng.randint(1, 9999) + rng.choice(LETTERS) + rng.choice(ALPHABET[1:]) + 'Z'
    check = luhn.calc_check_digit(body, ALPHABET) if rng.random() < 0.5 else rng.choice(ALPHABET)
    number = body + check
    return number.lower() if rng.random() < 0.25 else number


def main():
    n, seed, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    rng = random.Random(seed)
    with open(out, 'w') as f:
        for _ in range(n):
            g = one(rng)
            f.write('%s|%d\n' % (g, 1 if gstin.is_valid(g) else 0))


main()
