# Writes random GSTINs with the state python-stdnum reads from each, for the
# GST state test: stdnum_states.py N SEED OUT writes N lines "GSTIN|state".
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
    return body + luhn.calc_check_digit(body, ALPHABET)


def main():
    n, seed, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    rng = random.Random(seed)
    with open(out, 'w') as f:
        for _ in range(n):
            g = one(rng)
            f.write('%s|%s\n' % (g, gstin.info(g)['state']))


main()
