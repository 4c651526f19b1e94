// Tiling and cascading the MDI area's windows within the area as it is: the
// main window never grows for them. A window that cannot shrink to its place
// keeps its minimum size and is moved so that it lies inside the area.
#pragma once

class QMdiArea;

void TileSubWindows(QMdiArea* area);
void CascadeSubWindows(QMdiArea* area);
