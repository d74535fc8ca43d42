// Scanner of the language: turns the characters of the current input device into tokens.
#pragma once

#include <cstddef>

/* The next token for the parser (its value, if any, in yylval).  Reads the current input
   device one character at a time and never looks more than the longest token pattern
   beyond a lexeme, so after the ";" that ends a command nothing of the next command has
   been read.  End of input (or a 0x01 byte) is the token END_OF_INPUT, every time it is
   asked for; 0 is never returned. */
int yylex(void);

/* Forgets characters put back, an unfinished comment, string or help line: the state of
   a fresh start, with the room of its buffers given back.  For a caller that abandons an
   input device midway. */
void scanner_reset(void);

/* Puts the end of input back: the next token is END_OF_INPUT.  For the parser, which
   read the end (or the keyword Eof) while it dropped a faulty command.  scanner_reset
   forgets it with the rest. */
void scanner_unread_end(void);

/* True once after a lexeme outgrew the scanner's buffer; the scanner then returned a
   token that no rule accepts, so that the command ends in a parse error. */
bool scanner_take_overflow(void);

/* While on, a pending Ctrl-C ends the input at once, as if the device had ended, for a
   text being sourced: a file without end, or a statement of millions of terms, is read
   no further.  Off at the terminal, whose reading the top level never cuts.  Returns the
   setting it replaces. */
bool scanner_interruptible(bool on);
/* True once after the input was ended that way. */
bool scanner_take_interrupted(void);

/* For the terminal, whose reading Ctrl-C does not cut: until the next statement's first
   character other than white space has been read, each character read clears the
   interrupt flag (and its pending notice), as a Ctrl-C while the reader waited for input
   interrupted nothing.  One that comes later, while the statement is read or parsed,
   stays for its evaluation. */
void scanner_await_statement(void);

/* The longest lexeme (string constant, help line, name, digits) the scanner keeps. */
enum { SCANNER_MAX_LEXEME = 1 << 24 };

/* Lowers the lexeme limit (tests reach the overflow without 16 MB of input); 0 restores
   SCANNER_MAX_LEXEME. */
void scanner_limit_lexeme(size_t max);
