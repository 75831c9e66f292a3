// The command lexer: cuts one word out of a command text and tells what it is.
#pragma once

#include "ZQ/Core/Value.h"

// Reads the word of `text` that starts at `position` and leaves `position` on the character that
// ended it: the separating space or the terminating zero. Texts point into `text` itself.
ZQ_API ZQ_value ZQ_lex(const char* text, int& position);

// Compares two words exactly, whatever ends each: a stored name with its zero matches the same name
// followed by a space inside a command.
ZQ_API bool ZQ_word_equal(const char* a, const char* b);
