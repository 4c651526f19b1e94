// The recognition window's document template (171): CFaceRecogDoc in
// CFaceRecognitionFrame, whose panes the frame builds itself.
#pragma once

class CAppServices;
class CDocTemplate;

CDocTemplate* CreateRecogTemplate(CAppServices& services);
