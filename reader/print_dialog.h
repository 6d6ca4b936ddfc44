// The print dialogue of the pager's P key: one status query, then the page on
// screen (S), the whole article (F) or nothing (Q). It works in the prompt
// row with the window and colours the pager set, and leaves them so.
#pragma once

// AtFileEnd: called from the end-of-file prompt rather than a full page.
void PrintDialog(bool AtFileEnd);
