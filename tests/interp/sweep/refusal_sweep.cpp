// The refusal sweep and the poll sweep: every statement of a corpus refused memory at one request after
// another, or interrupted at one poll of the interrupt flag after another, each attempt checked.
/*
 * One process runs the interpreter as the terminal program does (statements read from a
 * text, values printed) and, for each case of the corpus (corpus.txt), counts the
 * requests N its statement makes when nothing is refused, then runs it again refused at
 * request k: every k up to FULL_SWEEP, and above that SPREAD values spread evenly over
 * the rest of the range and the last TAIL_KS.  With --polls (a build with the poll
 * switch, interp/base/interrupt.h) it counts instead the statement's polls of the
 * interrupt flag and raises the flag at poll k, as Ctrl-C would there (the steps are
 * POLL_SWEEP, POLL_SPREAD and POLL_TAIL); what follows holds of both, with "ERROR:
 * Interrupted" for the memory error and the interruption coming after the statement's
 * last step (its work done, its value Null) for the refusal while it was read.  After
 * each refusal:
 *   - the statement printed what it prints before that point, then the memory error once
 *     with its context (or, refused while it was read, ran as if nothing happened: the
 *     reading spends the reserve of the error path instead of failing);
 *   - the case's check prints what it prints where the statement never ran: the target of
 *     an assignment keeps its old value, and a value changed in place holds whole steps;
 *   - the bytes in use are back exactly where they were before the case's set-up (settled:
 *     settled_live_bytes), and after the case's last attempt where they were before its
 *     first: a block of a few bytes that an attempt keeps fails the case;
 *   - the corpus's tail prints what it printed in the fresh session.
 * A crash or a sanitizer report ends the process, which first names the case and the
 * request.  The report gives each case's N, the refusals tried and the time they took.
 * A case of the poll sweep may also bound the processor time its statement runs between
 * two polls (@deaf), measured in a run not interrupted: a loop that lost its poll fails
 * it wherever in the statement it runs, where a signal timed from outside may miss it.
 *
 * Every request of the run is counted, outside the refusals too, so that the pool passes its
 * classes by: each block is a heap block of its own, which the sanitizer sees taken and
 * given back (a block released twice into a class would go unseen), and no idle block of
 * another size than its class stands in for one given back.
 *
 * Usage: refusal_sweep CORPUS... [--polls] [--area A[,B...]] [--case TEXT] [--every S] [--only K,...] [--kept] [--leaks] [--show] [--quiet]
 *   --polls: the poll sweep; the corpora's cases in the order given;
 *   --area: only the cases of these areas; --case: only cases whose name contains TEXT;
 *   --every: every S-th request only (a quick look; the tests use 1); --only: these requests
 *   alone; --kept: the stacks that took what an attempt leaves in use, and of the blocks from
 *   before it that it gave back (sanitized builds); --leaks: a leak check after every
 *   attempt; --show: each case's printouts without a refusal.
 */
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "algebra/groebner/gb_accum.h"
#include "exact/ff.h"
#include "interp/base/error.h"
#include "interp/base/frontend.h"
#include "interp/base/interrupt.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"
#include "interp/eval/eval.h"
#include "interp/eval/panel.h"
#include "interp/eval/startup.h"
#include "interp/eval/toplevel.h"
#include "interp/io/device.h"
#include "interp/lang/node.h"
#include "interp/lang/scanner.h"
#include "interp/ops/opmap.h"
#include "interp/values/convert.h"
#include "tests/interp/base/live_bytes.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_set_death_callback(void (*callback)(void));
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*on_malloc)(const volatile void *, size_t),
                                                         void (*on_free)(const volatile void *));
extern "C" void __asan_describe_address(void *address);
extern "C" int __lsan_do_recoverable_leak_check(void);
#endif

namespace {

enum : long {
    FULL_SWEEP = 2000,      /* every request up to this one is refused in turn */
    SPREAD = 1000,          /* requests above it, spread evenly over the rest of the range */
    TAIL_KS = 100,          /* and the last requests, each of them */
    FAILURES_SHOWN = 4,     /* per case: later failures are only counted */
    /* The poll sweep's: polls come by the hundred thousand in a statement of a second,
       and each attempt runs the statement up to its poll. */
    POLL_SWEEP = 1000,
    POLL_SPREAD = 200,
    POLL_TAIL = 50,
};

const std::string rule = "-------------------------------\n";
const std::string no_memory = "ERROR: Not enough memory for this computation\n";
const std::string interrupted = "ERROR: Interrupted\n";
/* Made before any count: a function's static made on its first use registers its
   destructor, and the C library's list of them may take a block for it then, which the
   attempt that used it first would seem to keep. */
const std::string context_label = "CONTEXT: ";

/* --polls: the poll sweep instead of the refusal sweep. */
bool polls = false;

struct sweep_case {
    std::string area, name;
    std::string once;      /* run before the case's first attempt, never refused */
    std::string setup;     /* before each attempt, never refused */
    std::string refuse;    /* refused at request k */
    std::string check;     /* after each attempt: prints what it prints without the statement */
    std::string cleanup;   /* after each attempt: frees what setup and the statement made */
    std::string done;      /* after the last attempt */
    std::string known;     /* why its attempts keep memory, a fault not yet mended: the bytes
                              are reported, not counted as failures; all else is checked */
    std::string polls;     /* the poll sweep's polls, for a case whose polls vary between
                              runs: "K, K, ...", a negative K counting back from the last (-1) */
    std::string deaf;      /* the poll sweep's: the most processor seconds its statement may
                              run without a poll, in a run not interrupted */
};

struct corpus {
    std::string begin;     /* run once after start-up: what the tail needs */
    std::string tail;      /* after every attempt: prints what it printed in the fresh session */
    std::vector<sweep_case> cases;
};

/* --- the corpus ------------------------------------------------------------------------- */

/* Lines "@area A", "@case NAME", "@once", "@setup", "@refuse", "@check", "@cleanup",
   "@done", "@known", "@polls", "@deaf", "@begin", "@tail" begin a field (its text may follow on the same line); the lines after
   it, up to the next field, continue it.  Lines beginning with "#" are comments. */
bool corpus_read(const char *path, corpus *c)
{
    std::ifstream in(path);
    if (!in) return false;
    std::string area, line, *field = nullptr;
    while (std::getline(in, line)) {
        if (line.empty() && !field) continue;
        if (line[0] == '#') continue;
        if (line[0] != '@') {
            if (field) *field += (field->empty() ? "" : "\n") + line;
            continue;
        }
        size_t blank = line.find(' ');
        std::string key = line.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
        std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (key == "area") {
            area = rest;
            field = nullptr;
            continue;
        }
        if (key == "case") {
            c->cases.push_back(sweep_case{area, rest, "", "", "", "", "", "", "", "", ""});
            field = nullptr;
            continue;
        }
        sweep_case *k = c->cases.empty() ? nullptr : &c->cases.back();
        if (key == "tail") field = &c->tail;
        else if (key == "begin") field = &c->begin;
        else if (k && key == "once") field = &k->once;
        else if (k && key == "setup") field = &k->setup;
        else if (k && key == "refuse") field = &k->refuse;
        else if (k && key == "check") field = &k->check;
        else if (k && key == "cleanup") field = &k->cleanup;
        else if (k && key == "done") field = &k->done;
        else if (k && key == "known") field = &k->known;
        else if (k && key == "polls") field = &k->polls;
        else if (k && key == "deaf") field = &k->deaf;
        else {
            std::fprintf(stderr, "%s: unknown field %s\n", path, line.c_str());
            return false;
        }
        *field = rest;
    }
    return true;
}

/* --- running statements --------------------------------------------------------------- */

/* --kept (sanitized builds): the blocks an attempt leaves in use, each with the stack that
   took it.  The hooks may not allocate: a fixed table, searched from its end. */
struct kept_table {
    bool on = false;
    int  count = 0;
    const volatile void *blocks[1 << 16];
    int  gone = 0;                            /* blocks from before the attempt it freed */
    const volatile void *gone_blocks[1 << 12];
} kept;

#if defined(__SANITIZE_ADDRESS__)
void kept_on_malloc(const volatile void *block, size_t)
{
    if (kept.on && kept.count < (int)(sizeof kept.blocks / sizeof kept.blocks[0])) kept.blocks[kept.count++] = block;
}

void kept_on_free(const volatile void *block)
{
    if (!kept.on) return;
    for (int i = kept.count - 1; i >= 0; i--)
        if (kept.blocks[i] == block) {
            kept.blocks[i] = kept.blocks[--kept.count];
            return;
        }
    if (kept.gone < (int)(sizeof kept.gone_blocks / sizeof kept.gone_blocks[0])) kept.gone_blocks[kept.gone++] = block;
}

bool idle_in_pool(const volatile void *block)
{
    for (const rum_class &c : rum_classes)
        for (int i = 0; i <= c.top; i++)
            if (c.stack[i] == block) return true;
    return false;
}

void kept_show(void)
{
    int shown = 0;
    for (int i = 0; i < kept.count; i++)
        if (!idle_in_pool(kept.blocks[i])) {
            __asan_describe_address((void *)kept.blocks[i]);
            shown++;
        }
    std::fprintf(stderr, "%d blocks kept\n", shown);
    for (int i = 0; i < kept.gone; i++) __asan_describe_address((void *)kept.gone_blocks[i]);
    std::fprintf(stderr, "%d blocks from before given back\n", kept.gone);
}
#else
void kept_show(void) {}
#endif
bool show_kept = false;
bool show_runs = false;   /* --show: each case's printouts without a refusal */
bool leaks_each = false;  /* --leaks: a leak check after every attempt (slow) */

/* The statements of d as the terminal program runs them: each read, run and its value
 * printed, an interruption of the one before forgotten; the end of the text ends them (it
 * does not quit). */
void run_device(device *d)
{
    static const int eof = op_map_lookup(PKG_BUILTIN, " EOF");
    while (!interp_quit_requested() && !fe_device_at_end(d)) {
        interrupt_flag = 0;
        node *statement = toplevel_read_statement(d);
        if (!statement) break;
        if (statement->op == eof) {
            node_free(statement);
            break;
        }
        eval_toplevel(statement);
    }
    dev_close(d);
    scanner_reset();
}

#if defined(VEMRA_POLL_SWEEP)
const bool poll_switch = true;
#else
const bool poll_switch = false;
void interrupt_at_poll(long) {}
long interrupt_polls_counted(void) { return 0; }
void interrupt_poll_gaps(bool) {}
double interrupt_poll_longest_gap(void) { return 0; }
#endif

/* Runs the text and returns what it printed; with refuse_at > 0 the requests from that
 * one on are refused (until the reserve is let go), or with --polls the interrupt flag is
 * raised at that poll, and *made is set to the requests or the polls the text made
 * (polls counted when refuse_at is LONG_MAX).  The requests are counted before and after,
 * none refused (see above). */
void run_into(std::string &printed, const std::string &text, long refuse_at = 0, long *made = nullptr)
{
    device *capture = dev_new_ostring("capture", PROTO_VEMRAL);
    dev_multi_remove(dev_log, cur_output);
    dev_multi_add(dev_log, capture);
    device *input = dev_new_istring("", string_dup(text.c_str()), PROTO_VEMRAL);
    if (polls) interrupt_at_poll(refuse_at);
    mem_refuse_from(refuse_at && !polls ? refuse_at : LONG_MAX);
    run_device(input);
    if (made) *made = polls ? interrupt_polls_counted() : mem_requests_counted();
    interrupt_at_poll(0);
    interrupt_flag = 0;
    mem_refuse_from(LONG_MAX);
    mem_reserve_take();   /* a refused statement took it back already; one refused in its reading did not */
    dev_release(input);
    dev_multi_remove(dev_log, capture);
    dev_multi_add(dev_log, cur_output);
    printed.assign(dev_ostring_text(capture));   /* within its capacity: no request of its own */
    dev_release(capture);
}

std::string run(const std::string &text, long refuse_at = 0, long *made = nullptr)
{
    std::string printed;
    run_into(printed, text, refuse_at, made);
    return printed;
}

/* The bytes in use once the last value printed (It) is let go: a check that prints a value
 * keeps it there.  The caches whose content follows the computations that ran last,
 * refused or not, are not counted: freed here, the memories the interpreter keeps for the
 * next calls of the last sixteen function layouts (a refusal in a call frees its memory,
 * which the next call makes again), and the Groebner engine's table of reducers and the
 * packed reduction's arrays, kept from one reduction to the next (a refused run gives them
 * back), and the shared big INTs above 255 (made as numbers are first met, and dropped
 * when memory is given back); subtracted, the exact library's tables of recent primes, up to 12 MB that a run
 * fills whenever its random choices meet a new prime. */
long settled_live_bytes(void)
{
    run("It := Null;");
    eval_call_forget_idle_memories();
    gb_reducers_forget();
    gb_packed_release(0);
    object_shared_bigints_drop();
    return live_bytes() - (long)FFtables_idle_bytes();
}

/* --- what a refusal must print --------------------------------------------------------- */

/* The printout of the statement refused: the beginning of what it prints unrefused (closed
 * with a new line and the rule when the statement had printed, as before any error; or,
 * interrupted, a line cut short and ended), then the error (the memory error, or the
 * interruption) once with a context of one or more lines, then the rule, then the end of
 * what the text prints unrefused (the statements after the refused one, in a text of
 * several whose later ones do not depend on it); or all it prints unrefused (refused
 * while it was read, interrupted once its work was done). */
bool printed_as_refused(const std::string &printed, const std::string &unrefused, bool *absorbed)
{
    *absorbed = printed == unrefused;
    if (*absorbed) return true;
    const std::string &error_line = polls ? interrupted : no_memory;
    size_t error = printed.find(error_line);
    if (error == std::string::npos || printed.find(error_line, error + 1) != std::string::npos) return false;
    size_t begun = error;   /* the statement's own printout before the error */
    const std::string closed = "\n" + rule;
    if (begun >= closed.size() && printed.compare(begun - closed.size(), closed.size(), closed) == 0)
        begun -= closed.size();
    if (polls && begun > 0 && printed[begun - 1] == '\n' && unrefused.compare(0, begun, printed, 0, begun) != 0)
        begun--;   /* a printout cut in its line, which was ended */
    if (unrefused.compare(0, begun, printed, 0, begun) != 0) return false;   /* the beginning of the unrefused */
    size_t context = error + error_line.size();
    if (printed.compare(context, context_label.size(), context_label) != 0) return false;
    size_t rest = context + context_label.size();
    if (printed.size() < rest + 1 + rule.size() || printed[rest] == '\n') return false;
    /* the context's line or lines, the rule, and what the statements after it print */
    for (size_t end = printed.find(rule, rest); end != std::string::npos; end = printed.find(rule, end + 1)) {
        if (printed[end - 1] != '\n') continue;
        size_t after = end + rule.size();
        size_t tail = printed.size() - after;
        if (printed.find("ERROR", rest) < end) return false;
        if (tail <= unrefused.size() && unrefused.compare(unrefused.size() - tail, tail, printed, after, tail) == 0)
            return true;
    }
    return false;
}

/* --- the sweep --------------------------------------------------------------------------- */

const sweep_case *current_case = nullptr;
long current_k = 0;
std::vector<long> only_ks;   /* --only: these requests alone */

/* "refused at request k", or "interrupted at poll k" */
const char *attempt_at(void) { return polls ? "interrupted at poll" : "refused at request"; }

void name_the_attempt(void)
{
    if (current_case)
        std::fprintf(stderr, "\n*** died in case \"%s\" (%s) %s %ld\n", current_case->name.c_str(),
                     current_case->area.c_str(), attempt_at(), current_k);
}

void died_on_signal(int signal)
{
    name_the_attempt();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

/* The requests refused (or the polls interrupted) in turn for a statement of n. */
std::vector<long> requests_to_refuse(long n, long every)
{
    std::vector<long> ks;
    long full_sweep = polls ? POLL_SWEEP : FULL_SWEEP, spread = polls ? POLL_SPREAD : SPREAD;
    long tail_ks = polls ? POLL_TAIL : TAIL_KS;
    long full = n < full_sweep ? n : full_sweep;
    for (long k = 1; k <= full; k += every) ks.push_back(k);
    long last_from = n - tail_ks + 1 > full + 1 ? n - tail_ks + 1 : full + 1;
    long span = last_from - (full + 1);   /* requests between the two, spread over */
    if (span > 0) {
        long picks = span < spread ? span : spread;
        for (long i = 0; i < picks; i += every) ks.push_back(full + 1 + i * span / picks);
    }
    for (long k = last_from; k <= n; k += every) ks.push_back(k);
    return ks;
}

/* The polls interrupted for a case that lists them (its polls vary), those within its n. */
std::vector<long> polls_listed(const std::string &list, long n)
{
    std::vector<long> ks;
    std::stringstream in(list);
    for (std::string one; std::getline(in, one, ',');) {
        long k = std::atol(one.c_str());
        if (k < 0) k += n + 1;
        if (k >= 1 && k <= n) ks.push_back(k);
    }
    return ks;
}

struct sweep_totals {
    long refusals = 0, absorbed = 0, failures = 0;
};

void show_failure(const sweep_case &c, long k, long n, const std::string &what, const std::string &want,
                  const std::string &got, int *shown)
{
    if ((*shown)++ >= FAILURES_SHOWN) return;
    std::printf("FAIL %s / %s: %s %ld of %ld: %s\n--- expected:\n%s--- got:\n%s---\n", c.area.c_str(),
                c.name.c_str(), attempt_at(), k, n, what.c_str(), want.c_str(), got.c_str());
}

/* Refuses the case's statement at each request in turn and checks what it leaves. */
void sweep_one(const sweep_case &c, const std::string &tail, const std::string &tail_fresh, long every, bool quiet,
               sweep_totals *totals)
{
    auto start = std::chrono::steady_clock::now();
    current_case = &c;
    current_k = 0;
    std::string once_printed = run(c.once);
    if (once_printed.find("ERROR") != std::string::npos)
        std::printf("NOTE %s / %s: its preparation printed\n%s", c.area.c_str(), c.name.c_str(), once_printed.c_str());
    run(c.setup);
    std::string check_fresh = run(c.check);
    run(c.cleanup);
    long n = 0, fewest = LONG_MAX, most = 0;
    std::string unrefused, check_unrefused;
    double deaf = 0;   /* the longest stretch without a poll, in the last run */
    for (int warm = 0; warm < (polls ? 3 : 2); warm++) {   /* the first run fills caches for good */
        run(c.setup);
        interrupt_poll_gaps(polls && !c.deaf.empty());
        unrefused = run(c.refuse, LONG_MAX, &n);
        deaf = interrupt_poll_longest_gap();
        interrupt_poll_gaps(false);
        check_unrefused = run(c.check);
        run(c.cleanup);
        if (warm == 0) continue;
        fewest = std::min(fewest, n);
        most = std::max(most, n);
    }
    /* The polls of a computation that makes random choices (a modular one) vary: those
       interrupted are within the fewest seen, and a run with fewer ends before its poll
       (an attempt done, or a case that lists its polls). */
    if (polls && fewest != most) {
        n = fewest;
        std::printf("NOTE %s / %s: its polls vary between runs, %ld to %ld%s\n", c.area.c_str(), c.name.c_str(),
                    fewest, most, c.polls.empty() ? "" : " (listed)");
    }
    if (show_runs)
        std::printf("=== %s\n--- once:\n%s--- unrefused:\n%s--- check:\n%s--- check after:\n%s", c.name.c_str(),
                    once_printed.c_str(), unrefused.c_str(), check_fresh.c_str(), check_unrefused.c_str());
    int shown = 0;
    long failures = 0, absorbed = 0;
    /* A loop that lost its poll may still end at once when interrupted at any of the other
       polls: the time it runs without one shows it, however late in the statement it is. */
    const double deaf_most = c.deaf.empty() ? 0 : std::stod(c.deaf);
    if (polls && !c.deaf.empty() && deaf > deaf_most) {
        char what[160];
        std::snprintf(what, sizeof what, "%.3f s of processor time without a poll (at most %g s)", deaf, deaf_most);
        show_failure(c, 0, n, what, "", "", &shown);
        failures++;
    }
    std::vector<long> ks = !only_ks.empty()              ? only_ks
                           : polls && !c.polls.empty() ? polls_listed(c.polls, n)
                                                       : requests_to_refuse(n, every);
    std::string printed, checked;   /* room for any printout, taken before the bytes are counted */
    printed.reserve(1 << 20);
    checked.reserve(1 << 20);
    long case_before = settled_live_bytes();
    for (long k : ks) {
        current_k = k;
        long before = settled_live_bytes();
        kept.count = kept.gone = 0;
        kept.on = show_kept;
        run(c.setup);
        run_into(printed, c.refuse, k);
        run_into(checked, c.check);
        run(c.cleanup);
        kept.on = false;
        long kept_bytes = settled_live_bytes() - before;
        if (show_kept)
            std::fprintf(stderr, "--- %s %ld:\n%s--- check:\n%s", attempt_at(), k, printed.c_str(), checked.c_str());
        if (show_kept) kept_show();
        std::string tail_printed = run(tail);
#if defined(__SANITIZE_ADDRESS__)
        if (leaks_each && __lsan_do_recoverable_leak_check())
            std::fprintf(stderr, "*** the leaks above: case \"%s\", %s %ld\n", c.name.c_str(), attempt_at(), k);
#endif
        bool was_absorbed = false;
        bool ok = true;
        if (!printed_as_refused(printed, unrefused, &was_absorbed)) {
            show_failure(c, k, n, "the statement's printout",
                         unrefused + "(or its beginning, then the error once with its context)\n", printed, &shown);
            ok = false;
        }
        const std::string &check_wanted = was_absorbed ? check_unrefused : check_fresh;
        if (checked != check_wanted) {
            show_failure(c, k, n, "the check", check_wanted, checked, &shown);
            ok = false;
        }
        if (kept_bytes != 0 && c.known.empty()) {
            show_failure(c, k, n, "bytes in use " + std::to_string(kept_bytes) + " from before the set-up", "", "",
                         &shown);
            ok = false;
        }
        if (tail_printed != tail_fresh) {
            show_failure(c, k, n, "the tail", tail_fresh, tail_printed, &shown);
            ok = false;
        }
        absorbed += was_absorbed;
        failures += !ok;
    }
    long case_kept = settled_live_bytes() - case_before;
    if (!c.known.empty() && case_kept != 0)
        std::printf("KEPT %s / %s: bytes in use %ld after all attempts (known: %s)\n", c.area.c_str(), c.name.c_str(),
                    case_kept, c.known.c_str());
    else if (case_kept != 0) {
        show_failure(c, 0, n, "bytes in use " + std::to_string(case_kept) + " after all attempts", "", "", &shown);
        failures++;
    }
    run(c.done);
    current_case = nullptr;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!quiet || failures)
        std::printf(polls ? "%-8s %-44s polls %9ld  interrupted %5zu  done %4ld  failed %4ld  %6.1f s\n"
                          : "%-8s %-44s requests %7ld  refused %5zu  read-time %4ld  failed %4ld  %6.1f s\n",
                    c.area.c_str(), c.name.c_str(), n, ks.size(), absorbed, failures, seconds);
    std::fflush(stdout);
    totals->refusals += (long)ks.size();
    totals->absorbed += absorbed;
    totals->failures += failures;
}

bool wanted(const std::string &list, const std::string &item)
{
    if (list.empty()) return true;
    std::stringstream in(list);
    for (std::string one; std::getline(in, one, ',');)
        if (one == item) return true;
    return false;
}

}   // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS... [--polls] [--area A,B] [--case TEXT] [--every S] [--quiet]\n",
                     argv[0]);
        return 2;
    }
    std::string areas, name_part;
    std::vector<const char *> corpora;
    long every = 1;
    bool quiet = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg[0] != '-') corpora.push_back(argv[i]);
        else if (arg == "--polls") polls = true;
        else if (arg == "--area" && i + 1 < argc) areas = argv[++i];
        else if (arg == "--case" && i + 1 < argc) name_part = argv[++i];
        else if (arg == "--every" && i + 1 < argc) every = std::atol(argv[++i]);
        else if (arg == "--only" && i + 1 < argc) {
            std::stringstream list(argv[++i]);
            for (std::string k; std::getline(list, k, ',');) only_ks.push_back(std::atol(k.c_str()));
        }
        else if (arg == "--quiet") quiet = true;
        else if (arg == "--kept") show_kept = true;
        else if (arg == "--show") show_runs = true;
        else if (arg == "--leaks") leaks_each = true;
        else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (polls && !poll_switch) {
        std::fprintf(stderr, "--polls needs a build with the poll switch (VEMRA_POLL_SWEEP)\n");
        return 2;
    }
    corpus c;
    for (const char *path : corpora)
        if (!corpus_read(path, &c)) {
            std::fprintf(stderr, "cannot read the corpus %s\n", path);
            return 2;
        }
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(name_the_attempt);
    if (show_kept) __sanitizer_install_malloc_and_free_hooks(kept_on_malloc, kept_on_free);
#endif
    std::signal(SIGSEGV, died_on_signal);
    std::signal(SIGABRT, died_on_signal);
    /* The report's buffer, which the first line printed would take from the heap in the
       middle of a case's count */
    static char report_buffer[BUFSIZ];
    std::setvbuf(stdout, report_buffer, _IOFBF, sizeof report_buffer);
    /* The corpus writes files of its own (a text to Source): in a directory of the run's,
       never the tree the test was started in. */
    char scratch[] = "/tmp/refusal_sweep.XXXXXX";
    if (!mkdtemp(scratch) || chdir(scratch) != 0) {
        std::fprintf(stderr, "cannot make a directory to work in\n");
        return 2;
    }
    if (fe_init() != 0) return 2;
    mem_refuse_from(LONG_MAX);   /* every request counted from here on (see above) */
    run(startup_text);
    run(c.begin);
    std::string tail_fresh = run(c.tail);
    sweep_totals totals;
    auto start = std::chrono::steady_clock::now();
    for (const sweep_case &one : c.cases) {
        if (!wanted(areas, one.area)) continue;
        if (!name_part.empty() && one.name.find(name_part) == std::string::npos) continue;
        sweep_one(one, c.tail, tail_fresh, every, quiet, &totals);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(polls ? "%ld interruptions, %ld of them after the statement's work; %ld failed; %.1f s\n"
                      : "%ld refusals, %ld of them while a statement was read; %ld failed; %.1f s\n",
                totals.refusals, totals.absorbed, totals.failures, seconds);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return totals.failures ? 1 : 0;
}
