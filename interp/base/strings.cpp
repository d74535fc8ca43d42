// Strings and string buffers: NUL-terminated strings in pool blocks, and strbuf.
#include "interp/base/strings.h"

#include "interp/base/paths.h"
#include "interp/base/pool.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

/* --- string blocks -------------------------------------------------------------- */

/* Pool or heap by the block size, the same rule for taking and releasing. */
static void *text_block_alloc(size_t bytes)
{
    // The size counts the NUL, so a string of 800 characters (801 bytes) still comes from the pool
    // and one of 801 characters from the heap.
    return bytes <= STRING_POOL_MAX ? rum_malloc(bytes) : mem_malloc(bytes);
}

static void text_block_free(size_t bytes, void *block)
{
    if (bytes <= STRING_POOL_MAX) rum_free(bytes, block);
    else mem_free(block);
}

// length must not be negative: at -1 the block would have no byte for the NUL written here.
char *string_alloc(int length)
{
    char *text = static_cast<char *>(text_block_alloc(static_cast<size_t>(length) + 1));
    text[0] = '\0';
    return text;
}

void string_free(char *text)
{
    if (text) text_block_free(std::strlen(text) + 1, text);
}

/* --- making strings ------------------------------------------------------------- */

static char *string_dup_length(const char *text, size_t length)
{
    char *copy = string_alloc(static_cast<int>(length));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

char *string_dup(const char *text)
{
    return text ? string_dup_length(text, std::strlen(text)) : nullptr;
}

// Only the blank character is trimmed, tabs stay: "ab  " goes from length 4 to 2 and takes a
// 3-byte block. A text of blanks alone gives an empty string, not null.
char *string_dup_trim(const char *text)
{
    if (!text) return nullptr;
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') length--;
    return string_dup_length(text, length);
}

char *string_upper_dup(const char *text)
{
    if (!text) return nullptr;
    char *copy = string_dup(text);
    for (char *c = copy; *c; c++)
        if (std::islower(static_cast<unsigned char>(*c))) *c = static_cast<char>(*c - 32);
    return copy;
}

/* Texts joined by the user can outgrow what an int length or the machine allows: such a
 * join is refused with null rather than ending the process. */
char *string_concat(const char *first, const char *second)
{
    size_t a = std::strlen(first), b = std::strlen(second);
    if (a + b >= static_cast<size_t>(INT_MAX)) return nullptr;
    size_t bytes = a + b + 1;
    // Chosen by the same limit that string_free applies to strlen + 1, so the block goes back
    // where it came from.
    char *text = static_cast<char *>(bytes <= STRING_POOL_MAX ? rum_malloc(bytes) : mem_malloc(bytes));
    std::memcpy(text, first, a);
    std::memcpy(text + a, second, b + 1);
    return text;
}

char *string_printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs a copy of its own.
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A formatting error reports a negative length; taken as 0, it still leaves one byte for the
    // second pass.
    if (length < 0) length = 0;
    char *text = string_alloc(length);
    std::vsnprintf(text, static_cast<size_t>(length) + 1, format, again);
    va_end(again);
    return text;
}

char *pkg_file_name(const char *package_name)
{
    // The first character is dropped without a look at it, so "$abc" gives "abc"; an empty name
    // has none to drop.
    const char *name = package_name[0] ? package_name + 1 : package_name;
    return string_printf("%s/%s.vpkg", vemra_package_path(), name);
}

/* --- utilities ------------------------------------------------------------------ */

const char *string_basename(const char *path)
{
    // The result points into path and is not a block of its own; "dir/" gives the empty string at
    // its end.
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int string_casecmp(const char *first, const char *second)
{
    for (;; first++, second++) {
        int a = std::tolower(static_cast<unsigned char>(*first));
        int b = std::tolower(static_cast<unsigned char>(*second));
        // A difference is tested before the end, so a proper prefix compares as less: "ab" against
        // "ABC" gives 0 - 'c'.
        if (a != b) return a - b;
        if (a == 0) return 0;
    }
}

int string_split2(char *text, const char *delimiters, char **first, char **second)
{
    *first = std::strtok(text, delimiters);
    *second = std::strtok(nullptr, "");
    // Nothing followed the first token. As strtok skips leading delimiters, ":abc" split at ":"
    // ends here too, with second "abc" and first null.
    if (!*second) {
        *second = *first;
        *first = nullptr;
    }
    return 0;
}

/* --- growable character buffers --------------------------------------------------- */

strbuf *strbuf_new(int initial_size, int step)
{
    if (initial_size < 0) initial_size = 0;
    char *text = static_cast<char *>(text_block_alloc(static_cast<size_t>(initial_size) + 1));
    strbuf *buffer;
    {
        // Until the buffer exists nothing else owns the text block, so the guard spans just the
        // allocation of the record.
        on_refusal release([=] { text_block_free(static_cast<size_t>(initial_size) + 1, text); });
        buffer = rum_new<strbuf>();
    }
    buffer->text = text;
    buffer->text[0] = '\0';
    buffer->size = initial_size;
    buffer->length = 0;
    // A step of 0 would let strbuf_grow add no room, and strbuf_add_char would then write past the
    // block.
    buffer->step = step > 0 ? step : 1;
    return buffer;
}

void strbuf_free(strbuf *buffer)
{
    if (!buffer) return;
    text_block_free(static_cast<size_t>(buffer->size) + 1, buffer->text);
    rum_delete(buffer);
}

// Adds one step: size 10 with step 5 goes from 11 bytes to 16 and becomes 15. The text may move,
// so pointers into it don't outlast a call that can grow it.
void strbuf_grow(strbuf *buffer)
{
    size_t old_bytes = static_cast<size_t>(buffer->size) + 1;
    size_t new_bytes = old_bytes + buffer->step;
    /* A pool block is a heap block, so realloc may take it over; once the text is
       larger than a string block it lives on the heap for good. */
    buffer->text = static_cast<char *>(mem_realloc(buffer->text, old_bytes, new_bytes, "string"));
    buffer->size += buffer->step;
}

void strbuf_add_char(strbuf *buffer, int character)
{
    if (buffer->length == buffer->size) strbuf_grow(buffer);
    buffer->text[buffer->length++] = static_cast<char>(character);
    buffer->text[buffer->length] = '\0';
}

// text must not be the buffer's own: the first character added overwrites the NUL this loop stops
// at.
void strbuf_add_string(strbuf *buffer, const char *text)
{
    for (; *text; text++) strbuf_add_char(buffer, static_cast<unsigned char>(*text));
}

// For a caller that sets length itself; strbuf_add_char already ends the text.
void strbuf_terminate(strbuf *buffer)
{
    buffer->text[buffer->length] = '\0';
}
