/* The FLINT side of bench/core_bench.py: reads the shared linear-algebra inputs and, unless
 * the task is "read", solves A x = b, takes the determinant or the kernel, once.  The script
 * times the whole process; "read" (the inputs only) is what it subtracts.
 * Usage: core_bench_flint solve|det|ker|read MATRIX [RHS] */
#include <flint/fmpz.h>
#include <flint/fmpz_mat.h>
#include <stdio.h>
#include <string.h>

/* A matrix file: comment lines starting with '#', then "rows cols", then the entries. */
static int read_matrix(fmpz_mat_t m, const char *path)
{
    FILE *in = fopen(path, "r");
    if (!in) return 0;
    int c;
    while ((c = fgetc(in)) == '#')
        while ((c = fgetc(in)) != '\n' && c != EOF) {}
    ungetc(c, in);
    long rows, cols;
    if (fscanf(in, "%ld %ld", &rows, &cols) != 2) return 0;
    fmpz_mat_init(m, rows, cols);
    for (long i = 0; i < rows; i++)
        for (long j = 0; j < cols; j++)
            if (fmpz_fread(in, fmpz_mat_entry(m, i, j)) <= 0) return 0;
    fclose(in);
    return 1;
}

int main(int argc, char **argv)
{
    fmpz_mat_t a, b;
    if (argc < 3 || !read_matrix(a, argv[2])) return 2;
    if (argc > 3 && !read_matrix(b, argv[3])) return 2;
    if (strcmp(argv[1], "solve") == 0) {
        fmpz_mat_t x;
        fmpz_t den;
        fmpz_mat_init(x, fmpz_mat_ncols(a), 1);
        fmpz_init(den);
        fmpz_mat_solve(x, den, a, b);
        printf("%ld digits in the denominator\n", (long)fmpz_sizeinbase(den, 10));
    } else if (strcmp(argv[1], "det") == 0) {
        fmpz_t det;
        fmpz_init(det);
        fmpz_mat_det(det, a);
        printf("%ld digits\n", (long)fmpz_sizeinbase(det, 10));
    } else if (strcmp(argv[1], "ker") == 0) {
        fmpz_mat_t k;
        fmpz_mat_init(k, fmpz_mat_ncols(a), fmpz_mat_ncols(a));
        printf("kernel dimension %ld\n", (long)fmpz_mat_nullspace(k, a));
    }
    return 0;
}
