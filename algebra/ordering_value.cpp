// Ordering matrices as values of the language: MAT values of integers both ways.
#include "algebra/ordering_value.h"

#include "algebra/bignum.h"
#include "algebra/ordering.h"
#include "algebra/ring_define.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/base/pool.h"
#include "interp/values/object.h"
#include "interp/values/olist.h"

olist *ordmat_to_matrix(const ordmat *m)
{
    olist *rows = olist_new(m->n), *row = nullptr;
    on_refusal drop([&] {   /* the rows made, and the one being filled: their empty slots are null */
        olist_free(row);
        olist_free(rows);
    });
    for (int r = 0; rows && r < m->n; r++) {
        row = interrupt_pending() ? nullptr : olist_new(m->n);   /* 8000 rows take seconds */
        if (!row) {
            if (!math_error) math_error_interrupted();
            olist_free_later(rows);   /* millions of entries; the rows from r on are still empty */
            return nullptr;
        }
        for (int j = 0; j < m->n; j++) olist_put(row, j + 1, object_new_int(ordmat_row(m, r)[j]));
        olist_put(rows, r + 1, object_new_list(hand_over(row)));   /* takes the row, also refused */
    }
    return rows;
}

/* Reads the entries; false with math_error set at the first bad one. */
static bool ordmat_read_rows(ordmat *m, const olist *rows)
{
    for (int r = 0; r < m->n; r++) {
        const olist *row = (const olist *)olist_get(rows, r + 1)->value;
        for (int j = 0; j < m->n; j++) {
            object *entry = olist_get(row, j + 1);
            bool huge = entry->type == OBJ_BIGINT && !bigint_fits_int((mpz_ptr)entry->value);
            int v = huge ? 0 : object_take_short(object_ref(entry));
            if (math_error) return false;
            if (huge || v < -32768 || v > 32767) {
                math_error_set(error_by_name("LARGE_ORD_MAT_ENTRY"));
                if (!huge) err_set_detailf("%d", v);
                return false;
            }
            ordmat_set(m, r, j, v);
        }
    }
    return true;
}

ordmat *ordmat_from_matrix(const olist *rows, int n)
{
    ordmat *m = ordmat_new(n);
    if (!ordmat_read_rows(m, rows)) {
        ordmat_free(m);
        return nullptr;
    }
    if (ordmat_is_singular(m)) {
        ordmat_free(m);
        math_error_set(error_by_name("ORD_MAT_SINGULAR"));
        return nullptr;
    }
    if (!ordmat_leading_entries_positive(m))
        ring_warning("Non-term-ordering specified\n-- GBasis-related computations could fail to terminate");
    return m;
}
