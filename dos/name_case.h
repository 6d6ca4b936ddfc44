// The rule by which a file of the issue is found whatever the case of its
// name, as DOS finds it: a name written exactly as asked for wins; otherwise,
// among the names equal to it when ASCII letters are compared without case,
// the first in byte order (strcmp) wins, the same every time. Only a regular
// file (in a folder, a link to one too) is a candidate: a folder, a FIFO, a
// device, a dangling link or a loop of links is no file to DOS, so the name
// in another case is taken in its place, in a folder and in an archive alike.
#pragma once

// What a name stands for where it was found.
enum class NameKind { RegularFile, NoFile };

// True when candidate equals wanted with ASCII letters compared without case.
bool SameNameIgnoringCase(const char* wanted, const char* candidate);

// True when candidate, of this kind, is a better choice for wanted than
// chosen, by the rule (chosen is null while nothing has been chosen).
bool BetterNameFor(const char* wanted, const char* candidate, NameKind kind, const char* chosen);
