// Front ends of BuchbergerMoeller, GBM and the power-product streams.
#pragma once

struct node;
struct object;
struct ring;

/* Handlers (see interp/builtins/builtins.h): each evaluates its arguments in r and returns a new
 * reference, an ERROR value on failure. */
object *bi_buchberger_moeller(node *call, ring *r);
object *bi_gbm(node *call, ring *r);
object *bi_new_pp_stream(node *call, ring *r);
object *bi_next_pp(node *call, ring *r);
object *bi_avoid_last_pp(node *call, ring *r);
