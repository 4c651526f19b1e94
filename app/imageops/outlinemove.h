// The select tool's outline follows the pixels of a command that moves them,
// so that it keeps framing the picture's selection. Points count rows from
// the top; width and height are those of the changed picture.
#pragma once

struct SelectionOutline;

void MirrorOutline(SelectionOutline& outline, int width);
void FlipOutline(SelectionOutline& outline, int height);
void TurnOutlineLeft(SelectionOutline& outline, int height);
void TurnOutlineRight(SelectionOutline& outline, int width);
void ShiftOutline(SelectionOutline& outline, int dx, int dy);
