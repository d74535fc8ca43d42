// Exact linear algebra on the interpreter's matrices: kernels, solutions of linear
// systems, inverses of rational matrices and exact determinants.
#pragma once

struct olist;
struct object;
struct FFmat;
struct QQmat;

/* A matrix here is the content of a MAT value: an olist of r row LISTs, each holding
 * c entries (c read from the first row). The matrices and lists given are borrowed:
 * entries are taken with a reference of their own, so the caller's values stay. */

/* --- start-up ---------------------------------------------------------------------- */
/* Installs the library's poll (ExactSetPoll): its long loops stop once the interpreter's
 * interrupt flag is set, and the functions below then answer INTERRUPTED; and its
 * allocation hook (memory_glue.h): a request refused to it ends the statement with
 * NO_MEMORY. */
void exact_glue_init(void);

/* --- builtins ---------------------------------------------------------------------- */
/* A basis of {v : M v = 0}, one LIST of c entries per vector, empty for a trivial
 * kernel. ZMOD entries of one prime modulus: ZMOD vectors (BAD_CHAR pending and the
 * empty list when the modulus is not a usable prime). Otherwise a basis of the integer
 * vectors of the kernel, as INT values; an entry that is not a number leaves the
 * taker's error pending and gives the empty list. */
olist *matrix_lin_ker(olist *M);
/* One LIST per right-hand side of L (each a list of r entries): a solution of M x = b
 * as c RAT values, or the empty LIST when there is none. BAD_ARGS pending and the
 * empty list for a right-hand side of another length or an entry that is not a
 * rational number; TOO_BIG when the primes run out. */
olist *matrix_lin_sol(olist *M, olist *L);
/* The rows (LISTs of RAT values) of the inverse of a square matrix of rationals; null
 * with CANNOT_INV pending (detail "(det = 0)") when it is singular, with the taker's
 * error pending when an entry is not a rational, EXPECTED (detail "a square matrix")
 * for another shape, TOO_BIG when the primes run out.
 * How the matrix inverse (M^(-1) of a MAT) uses it: when every entry is an INT of
 * either form or a RAT, pass the MAT's rows (borrowed, left unchanged) and wrap a
 * non-null result with object_new_mat; on null, the pending error (math_error_take)
 * is the answer, with err_detail already set. Other entry types go the general way. */
olist *matrix_inverse_QQ(olist *M);
/* det M as a new INT (GNU MP form), or a ZMOD value when entries are ZMOD of one
 * modulus (computed modulo that prime, or as the integer determinant reduced modulo a
 * composite or large modulus); null to decline: an entry that is not an integer, two
 * moduli, a matrix that is empty or not square, the primes run out on a matrix of at
 * most 4 rows. When they run out on a larger one: the ERROR TOO_BIG, since expanding
 * its cofactors instead would not end in any useful time.
 * How Det uses it: pass the rows of a square MAT (borrowed, left unchanged); a
 * non-null result (an ERROR included) is the answer. On null, release and clear any
 * pending error (an entry taker may have left one) and compute the determinant the
 * general way. */
object *matrix_det_exact(olist *M);
/* det M for a square matrix of rationals (INT and RAT entries): every row scaled by the
 * lcm of its denominators, the integer determinant taken as above, divided by the
 * scalings; a RAT in lowest terms, or an INT when whole. Declines (null) and fails
 * (TOO_BIG) as matrix_det_exact does, and declines with the taker's error pending when
 * an entry is not a rational. */
object *matrix_det_rational(olist *M);

/* --- conversions ------------------------------------------------------------------- */
/* The common modulus when every entry is a ZMOD value of one modulus, else 0. */
int matrix_zmod_modulus(olist *M);
/* *W := a new FFmat of the entries as machine integers reduced modulo p (p > 0), or
 * null. Result 1, or 0 when an entry is not a machine integer or M is empty. */
int matrix_to_FFmat(FFmat **W, olist *M, int p);
/* *Q := a new QQmat of the entries as rationals; result the number of rows, or -1
 * with *Q null and the taker's error pending when an entry is not a rational. */
int matrix_to_QQmat(QQmat **Q, olist *M);
/* A matrix of ZMOD values (value, p) from the words of W. */
olist *FFmat_to_matrix(int p, const FFmat *W);
