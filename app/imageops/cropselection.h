// What the crop command cuts out of the view's selection: a rectangle drawn
// with Shift (five points, possibly turned) as a rotated rectangle from its
// topmost corner, anything else as the bounding box of the picture's
// selection in rows from the top.
#pragma once

#include "platform/base/geometry.h"

struct SelectionOutline;
class CFaceImage;

struct CropRequest {
    bool rotated = false;
    // rotated: the anchor corner (rows from the top), the sides and the angle
    // of the width side in radians.
    long x = 0, y = 0, width = 0, height = 0;
    float angle = 0;
    // otherwise: the box, rows from the top.
    CRect box;
};

// False when there is nothing to cut (no selection box).
bool CropOfSelection(const SelectionOutline& outline, const CFaceImage& picture, CropRequest& request);
// Cuts the request out of the picture; a rotated side of 0 cuts nothing.
bool ApplyCrop(CFaceImage& picture, const CropRequest& request);
