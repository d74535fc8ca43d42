# The tests' seeded generator (test_matrices.h, lcg), for the data generators.
MASK = (1 << 64) - 1

class Lcg:
    def __init__(self, seed):
        self.state = seed & MASK
    def next(self):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & MASK
        return self.state >> 33
    def small(self, bound):            # uniform-ish in [-bound, bound]
        return self.next() % (2 * bound + 1) - bound
    def big(self, digits):             # a signed integer of exactly `digits` digits
        negative = self.next() % 2
        text = str(1 + self.next() % 9) + ''.join(str(self.next() % 10) for _ in range(digits - 1))
        return -int(text) if negative else int(text)
