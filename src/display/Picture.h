// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture surface whose drawing operations are recorded in order; the window paints them, the
// batch driver lists them. Coordinates in the picture's own pixels, y downwards.
//
// A rectangle is filled with the brush and outlined with the default pen (black, one pixel);
// right and bottom edges are excluded. A text is drawn in the picture's default font (8 pt,
// black) on an opaque box of the brush colour exactly as large as the text, (X, Y) being the
// box's top left corner; a shorter text over a longer one leaves the longer one's tail visible.

#include <cstdint>
#include <string>
#include <vector>

#include "display/Color.h"

namespace necksim {

enum class TDrawKind { Rect, Text };

struct TDrawOp {
  TDrawKind Kind = TDrawKind::Rect;
  TColor Brush = clWhite;
  int Left = 0, Top = 0, Right = 0, Bottom = 0;  // Rect
  int X = 0, Y = 0;                              // Text
  std::string Text;                              // UTF-8
};

class TPicture {
 public:
  TPicture(int width, int height) : PictureWidth(width), PictureHeight(height) {}

  int Width() const { return PictureWidth; }
  int Height() const { return PictureHeight; }

  void SetBrush(TColor color) { Brush = color; }
  TColor BrushColor() const { return Brush; }
  void Rectangle(int left, int top, int right, int bottom);
  void TextOut(int x, int y, std::string text);

  // Every operation since start, in drawing order. A view that keeps its own canvas paints only
  // the operations from the count it has already painted.
  const std::vector<TDrawOp>& Operations() const { return Ops; }

  // Forgets every operation and the brush, as a picture made afresh (a program started again).
  // A view that painted the operations so far counts the clears to know that it must start anew.
  void Clear();
  std::uint64_t Clears() const { return ClearCount; }

 private:
  int PictureWidth;
  int PictureHeight;
  TColor Brush = clWhite;
  std::vector<TDrawOp> Ops;
  std::uint64_t ClearCount = 0;
};

}  // namespace necksim
