// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/Picture.h"

#include <utility>

namespace necksim {

// Records drawing calls as a list for a view to replay. Each operation stores the brush in force
// when it was made, so a later SetBrush does not recolour it. Clear moves its own count on so that
// views restart.
void TPicture::Rectangle(int left, int top, int right, int bottom) {
  TDrawOp op;
  op.Kind = TDrawKind::Rect;
  op.Brush = Brush;
  op.Left = left;
  op.Top = top;
  op.Right = right;
  op.Bottom = bottom;
  Ops.push_back(std::move(op));
}

void TPicture::TextOut(int x, int y, std::string text) {
  TDrawOp op;
  op.Kind = TDrawKind::Text;
  op.Brush = Brush;
  op.X = x;
  op.Y = y;
  op.Text = std::move(text);
  Ops.push_back(std::move(op));
}

void TPicture::Clear() {
  Ops.clear();
  Brush = clWhite;
  ++ClearCount;
}

}  // namespace necksim
