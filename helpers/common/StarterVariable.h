// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KESTROVA_HELPERS_STARTER_VARIABLE_H
#define KESTROVA_HELPERS_STARTER_VARIABLE_H

// The variable that tells the interpreter which process started it, so that
// it can notice that this one died before it could tie itself to it. The
// program sets it and the interpreter reads it: one spelling for both, from
// C and C++ alike.
static const char StarterVariable[] = "KESTROVA_INTERPRETER_STARTER";

#endif
