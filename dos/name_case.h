// The rule by which a file of the issue is found whatever the case of its
// name, as DOS finds it: a name written exactly as asked for wins; otherwise,
// among the names equal to it when ASCII letters are compared without case,
// the first in byte order (strcmp) wins, the same every time.
#pragma once

// True when candidate equals wanted with ASCII letters compared without case.
bool SameNameIgnoringCase(const char* wanted, const char* candidate);

// True when candidate is a better choice for wanted than chosen, by the rule
// (chosen is null while nothing has been chosen).
bool BetterNameFor(const char* wanted, const char* candidate, const char* chosen);
