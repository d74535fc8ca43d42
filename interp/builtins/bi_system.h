// Builtins of devices, the system and the environment, and the argument helpers they share.
#pragma once

struct device;
struct node;
struct object;
struct ring;

/* --- argument helpers ---------------------------------------------------------------------
 * Each evaluates one argument node.  On failure it returns null and stores the ERROR to
 * return in *error (the argument's own ERROR, or the refusal); on success *error is null. */
/* A DEVICE argument, with one reference for the caller (dev_release it).  refusal: the
   code for a value of another type, or null for the conversion's CANNOT_CAST. */
device *arg_device(node *arg, ring *r, const char *refusal, object **error);
/* A STRING argument's text, a new copy. */
char   *arg_text(node *arg, ring *r, object **error);

/* Gives the value the tag (a copy), replacing any tag it had; returns the value.  Takes
   the value, also when refused. */
object *object_with_tag(object *obj, const char *tag);

/* --- handlers (bound in system_builtins) --------------------------------------------------- */
object *bi_open_device(node *call, ring *r);
object *bi_get(node *call, ring *r);
object *bi_put(node *call, ring *r);
object *bi_eod(node *call, ring *r);
object *bi_nothing(node *call, ring *r);
object *bi_get_env(node *call, ring *r);
object *bi_package_path(node *call, ring *r);
object *bi_system(node *call, ring *r);
object *bi_date(node *call, ring *r);
object *bi_time(node *call, ring *r);
object *bi_infos(node *call, ring *r);
object *bi_seed(node *call, ring *r);
object *bi_memory(node *call, ring *r);
object *bi_global_memory(node *call, ring *r);
object *bi_panels(node *call, ring *r);
object *bi_get_err_mesg(node *call, ring *r);
object *bi_error(node *call, ring *r);
object *bi_tao(node *call, ring *r);
object *bi_debug_version(node *call, ring *r);
