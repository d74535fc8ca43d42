/* The peer's side of bench/factor_peers.py: FLINT factors (or takes the gcd of) one
 * shared benchmark input and prints the best CPU time of a few runs in seconds.
 * Usage: factor_peers_flint ufactor|mfactor|mgcd FILE */
#include <flint/fmpz_mpoly.h>
#include <flint/fmpz_mpoly_factor.h>
#include <flint/fmpz_poly.h>
#include <flint/fmpz_poly_factor.h>
#include <flint/nmod_poly.h>
#include <flint/nmod_poly_factor.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* LINE_MAX_BYTES is 4 MiB, and a line with its newline and terminator has to fit in it. RUNS is
   how often each operation is timed. */
enum { RUNS = 5, LINE_MAX_BYTES = 1 << 22 };

/* Returns buf itself, so each call overwrites the line before it. Comments and blank lines are
   skipped, and NULL means the end of the file. */
static char *next_line(FILE *in, char *buf)
{
    while (fgets(buf, LINE_MAX_BYTES, in) != NULL) {
        buf[strcspn(buf, "\r\n")] = 0;
        if (buf[0] != '#' && buf[0] != 0) return buf;
    }
    return NULL;
}

/* Processor time of this process, so waiting for other programs is not counted. */
static double now(void) { return (double)clock() / CLOCKS_PER_SEC; }

static double ufactor(FILE *in, char *buf)
{
    ulong p = strtoul(next_line(in, buf), NULL, 10);
    fmpz_poly_t f;
    fmpz_poly_init(f);
    fmpz_t c;
    fmpz_init(c);
    for (slong i = 0; next_line(in, buf) != NULL; i++) {
        fmpz_set_str(c, buf, 10);
        fmpz_poly_set_coeff_fmpz(f, i, c);
    }
    double best = 1e9;
    for (int run = 0; run < RUNS; run++) {
        double t = now();
        if (p == 0) {
            fmpz_poly_factor_t r;
            fmpz_poly_factor_init(r);
            fmpz_poly_factor(r, f);
            fmpz_poly_factor_clear(r);
        } else {
            nmod_poly_t g;
            nmod_poly_init(g, p);
            /* The reduction modulo p lies inside the timed span, as do setting up and clearing the
               factor structures. */
            fmpz_poly_get_nmod_poly(g, f);
            nmod_poly_factor_t r;
            nmod_poly_factor_init(r);
            nmod_poly_factor(r, g);
            nmod_poly_factor_clear(r);
            nmod_poly_clear(g);
        }
        t = now() - t;
        if (t < best) best = t;
    }
    fmpz_clear(c);
    fmpz_poly_clear(f);
    return best;
}

static double multivariate(FILE *in, char *buf, int gcd)
{
    /* The names must be copied, because reading the polynomials reuses buf while vars still points
       at them. strtok cuts the copy in place, so it is freed only at the end. */
    char *vars_line = strdup(next_line(in, buf));
    const char *vars[8];
    slong n = 0;
    for (char *v = strtok(vars_line, " "); v != NULL && n < 8; v = strtok(NULL, " ")) vars[n++] = v;
    fmpz_mpoly_ctx_t ctx;
    /* In this lexicographic order the first name on the variable line is the largest. */
    fmpz_mpoly_ctx_init(ctx, n, ORD_LEX);
    fmpz_mpoly_t a, b, g;
    fmpz_mpoly_init(a, ctx);
    fmpz_mpoly_init(b, ctx);
    fmpz_mpoly_init(g, ctx);
    fmpz_mpoly_set_str_pretty(a, next_line(in, buf), vars, ctx);
    /* Only a gcd input has a second polynomial line; for factoring, b stays zero and unused. */
    if (gcd) fmpz_mpoly_set_str_pretty(b, next_line(in, buf), vars, ctx);
    double best = 1e9;
    for (int run = 0; run < RUNS; run++) {
        double t = now();
        if (gcd) fmpz_mpoly_gcd(g, a, b, ctx);
        else {
            fmpz_mpoly_factor_t r;
            fmpz_mpoly_factor_init(r, ctx);
            fmpz_mpoly_factor(r, a, ctx);
            fmpz_mpoly_factor_clear(r, ctx);
        }
        /* The clock stops after the factor structure is cleared, so its release counts too.
           Keeping the minimum discards runs slowed by cold caches. */
        t = now() - t;
        if (t < best) best = t;
    }
    fmpz_mpoly_clear(a, ctx);
    fmpz_mpoly_clear(b, ctx);
    fmpz_mpoly_clear(g, ctx);
    fmpz_mpoly_ctx_clear(ctx);
    free(vars_line);
    return best;
}

int main(int argc, char **argv)
{
    /* Exit status 2 means a wrong argument count, 1 an unopened file or failed allocation. */
    if (argc != 3) return 2;
    FILE *in = fopen(argv[2], "r");
    char *buf = malloc(LINE_MAX_BYTES);
    if (in == NULL || buf == NULL) return 1;
    double t = strcmp(argv[1], "ufactor") == 0 ? ufactor(in, buf) : multivariate(in, buf, strcmp(argv[1], "mgcd") == 0);
    printf("%.6f\n", t);
    free(buf);
    fclose(in);
    return 0;
}
