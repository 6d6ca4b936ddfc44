// Bytes typed on the terminal, decoded into the codes of the PC keyboard:
// characters as themselves (code page 437), special keys as a zero and then
// the key's scan code, Ctrl+C as the break key.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes as many whole keys as it can from bytes into the key queue
// (dos/console.h), stopping when the queue has no room for the next key.
// Byte 03h sets BreakRequested instead. An escape sequence or UTF-8
// character cut off at the end stays unconsumed unless final (no more input
// came within the Esc delay): then a lone Esc is the Esc key and anything
// else is dropped. A key the table does not know is dropped whole. Returns
// the number of bytes consumed.
std::size_t DecodeKeys(const std::uint8_t* bytes, std::size_t count, bool final);
