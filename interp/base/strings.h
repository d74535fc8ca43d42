// Strings and string buffers: NUL-terminated strings in pool blocks, and strbuf.
#pragma once

/*
 * A string of the interpreter is a plain NUL-terminated byte string in a block of
 * exactly length + 1 bytes: a pool block when that is at most STRING_POOL_MAX bytes,
 * a heap block otherwise.  string_free recomputes the size from the text, so a string
 * shortened in place is released under its shorter length (the pool accepts that).
 */
enum { STRING_POOL_MAX = 801 };

/* --- string blocks -------------------------------------------------------------- */
char *string_alloc(int length);       /* block for length characters and the NUL */
void  string_free(char *text);        /* null is ignored */

/* --- making strings (results are new blocks owned by the caller) ------------------- */
char *string_dup(const char *text);             /* null for null */
char *string_dup_trim(const char *text);        /* without trailing blanks; null for null */
char *string_upper_dup(const char *text);       /* lower-case letters made upper case */
char *string_concat(const char *first, const char *second);  /* null when too long */
char *string_printf(const char *format, ...)    /* formatted, any length */
    __attribute__((format(printf, 1, 2)));
char *pkg_file_name(const char *package_name);  /* "<dir>/<name without $>.vpkg" */

/* --- utilities ------------------------------------------------------------------ */
const char *string_basename(const char *path);  /* just after the last "/" */
int string_casecmp(const char *first, const char *second);
/* Splits text in place at the first delimiter: first := the part before it, second :=
   the rest; with no delimiter first := null and second := the whole text.  Returns 0.
   Not reentrant (strtok). */
int string_split2(char *text, const char *delimiters, char **first, char **second);

/* --- growable character buffers --------------------------------------------------- */
/* Invariant: length <= size and text[length] is the terminating zero after every
   operation; text holds size + 1 bytes. */
struct strbuf {
    char *text;    /* owned: size + 1 bytes, pool block while that fits a string block */
    int   size;    /* characters the text can hold, the NUL not counted */
    int   length;  /* characters stored */
    int   step;    /* characters added when the buffer is full (no doubling) */
};

strbuf *strbuf_new(int initial_size, int step);
void    strbuf_free(strbuf *buffer);              /* null is ignored */
void    strbuf_add_char(strbuf *buffer, int character);
void    strbuf_add_string(strbuf *buffer, const char *text);
void    strbuf_terminate(strbuf *buffer);
void    strbuf_grow(strbuf *buffer);
