// The document templates of the face database windows.
#pragma once

class CAppServices;
class CDocTemplate;

// Management window: CFaceDBDoc in CFaceDBFrame with tree, form and grid.
CDocTemplate* CreateFaceDBTemplate(CAppServices& services);
// Browse window: CFaceDBDoc in the ordinary child frame with CFaceBrowView.
CDocTemplate* CreateFaceBrowseTemplate(CAppServices& services);
