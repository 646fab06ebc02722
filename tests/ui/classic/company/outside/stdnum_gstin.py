# Writes what python-stdnum says about GSTINs, for the GSTIN check test.
#   stdnum_gstin.py gstins N SEED OUT : N well-formed GSTINs (half with the
#       right check character, half with one character changed), one per line
#       with stdnum's is_valid as 1 or 0.
#   stdnum_gstin.py states OUT : stdnum's state code table, "code|name" lines.
import random
import sys

from stdnum import luhn
from stdnum.in_ import gstin

ALPHABET = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'
LETTERS = ALPHABET[10:]
HOLDERS = 'ABCFGHLJPTK'


def body(rng):
    code = rng.choice(sorted(gstin._STATE_CODES))
    pan = ''.join(rng.choice(LETTERS) for _ in range(3)) + rng.choice(HOLDERS) + rng.choice(LETTERS)
    pan += '%04d' % rng.randint(1, 9999) + rng.choice(LETTERS)
    return code + pan + rng.choice(ALPHABET[1:]) + 'Z'


def one(rng, good):
    b = body(rng)
    g = b + luhn.calc_check_digit(b, ALPHABET)
    if not good:
        # Change one character to another of the same kind, so the format
        # stays right and only the check character disagrees.
        while True:
            i = rng.choice([2, 3, 4, 6, 7, 8, 9, 10, 11, 14])
            pool = '0123456789' if i in (7, 8, 9, 10) else (LETTERS if i < 12 else ALPHABET)
            if i == 3:
                pool = HOLDERS
            c = rng.choice(pool)
            if c != g[i]:
                cand = g[:i] + c + g[i + 1:]
                if cand[7:11] != '0000':
                    g = cand
                    break
    if rng.random() < 0.1:
        g = g.lower()
    return g


def main():
    if sys.argv[1] == 'gstins':
        n, seed, out = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
        rng = random.Random(seed)
        with open(out, 'w') as f:
            for k in range(n):
                g = one(rng, k % 2 == 0)
                f.write('%s %d\n' % (g, 1 if gstin.is_valid(g) else 0))
    else:
        with open(sys.argv[2], 'w') as f:
            for code, name in sorted(gstin._STATE_CODES.items()):
                f.write('%s|%s\n' % (code, name))


main()
