// The terminal's control strings made ready for the frame writer once, when
// the terminal is taken, so that a frame only looks things up and copies
// bytes: each plain motion as the text around its numbers (numbers are then
// written by our own small routine and their length is known without
// formatting), the colours of every attribute byte, and the glyph of every
// character byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "terminal/screen/description.h"

// A capability string without its padding delays; Length 0: the terminal has
// none (or one too long to keep here, which the writer then does without).
struct ControlString {
  char Bytes[32];
  std::uint8_t Length;
};

// A capability with one or two numbers. Plain: the literal text around the
// numbers, %i counting from 1; otherwise (unusual terminals) it is formatted
// by terminfo when used, and its cost is that of a typical value.
struct NumberedForm {
  const char* Template;   // null: the terminal has none
  int Numbers;            // 1 or 2
  bool Plain;
  bool SecondFirst;       // the second number is written before the first
  int Offset;             // 1 with %i
  ControlString Text[3];  // before the first number written, after it, after the second
  int FixedLength;        // Text's bytes together (plain), or a typical value's whole length
};

// A character byte's glyph: UTF-8 of at most three bytes, or one byte.
struct Glyph {
  char Bytes[3];
  std::uint8_t Length;
  bool LineDrawing;
};

// The terminal's attributes as written; colour -1: the terminal's own.
struct TerminalLooks {
  int Foreground;
  int Background;
  bool Bold;
  bool Blink;
  bool Reverse;
  bool LineDrawing;
};

// How the bottom-right cell is written on a terminal that wraps at once after
// its last column (automatic margins without the delayed wrap), which would
// scroll the screen there.
enum class CornerWay {
  Direct,          // no such wrap: written like any other cell
  MarginsOff,      // automatic margins off for the one cell (rmam, smam)
  InsertMode,      // written one column to the left, then its neighbour inserted before it (smir, rmir)
  InsertBlank,     // the same with a blank inserted first (ich1, or ich with 1)
  NotWritten,      // the terminal has no way: the cell stays as it is
};

struct TerminalForms {
  TerminalDescription Capabilities;
  NumberedForm MoveTo, MoveToRow, MoveToColumn, Right;
  ControlString Left, Down, CarriageReturn;
  ControlString ResetLooks, Bold, Blink, Reverse, LineDrawingOn, LineDrawingOff;
  ControlString ClearToEndOfLine, CursorHidden, CursorShown;
  ControlString MarginsOff, MarginsOn, InsertOn, InsertOff, InsertBlank;
  CornerWay Corner;
  int ShortestSkip;               // no motion past cells on the row is shorter (bytes)
  TerminalLooks Looks[256];       // of each attribute byte
  ControlString Foreground[16];   // by the attribute's foreground bits
  ControlString Background[8];    // by its background bits
  Glyph Glyphs[256];              // of each character byte
};

void PrepareTerminalForms(const TerminalDescription& terminal, TerminalForms& forms);

// The decimal digits of a number from 0.
inline int DigitCount(int number) {
  int digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

// The length of a numbered form with these numbers (from 0, as terminfo
// takes them), without writing it.
inline int FormLength(const NumberedForm& form, int first, int second = 0) {
  if (!form.Plain) return form.FixedLength;
  int length = form.FixedLength + DigitCount(first + form.Offset);
  return form.Numbers == 2 ? length + DigitCount(second + form.Offset) : length;
}

// A plain form written with these numbers into out, which holds
// LongestPlainForm bytes; returns how many it wrote.
constexpr std::size_t LongestPlainForm = 3 * sizeof(ControlString::Bytes) + 2 * 11;
std::size_t WritePlainForm(const NumberedForm& form, char* out, int first, int second = 0);

// A capability string's bytes from here on, past any padding delays
// ($<5>, $<2*/>): those are for terminals that need time, not bytes to send.
const char* SkipPadding(const char* at);
